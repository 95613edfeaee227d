#pragma once
// Lets GoogleTest show Qt strings as text in failure messages instead of
// dumping their bytes. Found by argument-dependent lookup, hence the global
// namespace.

#include <QByteArray>
#include <QString>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << '"' << bytes.toStdString() << '"'; }
