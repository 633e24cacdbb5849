// Placeholder until the first screens sources land.
