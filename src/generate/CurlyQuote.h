#pragma once

#include <QByteArray>

// The closing curly double quote (”) in the code page: byte 0x94 in the Windows code pages, E2 80 9D
// in UTF-8 (where a lone 0x94 byte is only part of another character and must not be touched).
QByteArray closingCurlyQuote();
