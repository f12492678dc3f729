/*
 * Chooses the quote's bytes on each call from the current code page.
 */
#include "CurlyQuote.h"

#include "CodePage.h"

QByteArray closingCurlyQuote()
{
    return CodePage::isUtf8() ? QByteArray("\xE2\x80\x9D") : QByteArray(1, char(0x94));
}
