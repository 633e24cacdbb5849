#include "EvaqFehler.h"

EvaqFehler::EvaqFehler(const QString &message) : m_message(message), m_what(message.toUtf8()) {}
