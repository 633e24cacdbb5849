// Placeholder until the first toolkit sources land.
