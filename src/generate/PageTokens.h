#pragma once

#include "ArticleEntry.h"
#include "ProjectSettings.h"

#include <QByteArray>
#include <QByteArrayView>

// The tokens that describe the page itself, for the head of a page (canonical link, Open Graph data,
// a visible date): %PAGEURL%, %PAGENAME%, %PAGEDATE%, %MAINHEADLINE_TEXT% and %MAINDESCRIPTION_TEXT%,
// capitals only like the four main tokens. Every value is safe inside a quoted attribute.
namespace PageTokens {

// The template holds at least one of the tokens: a page from a template without them is made exactly
// as before they existed.
bool anyIn(QByteArrayView templateText);

// What stands right before the first %PAGEDATE% of the template on its line (up to the previous token
// or 48 bytes): the date is found again after it in a page this template made. Empty when nothing
// usable stands there.
QByteArray dateAnchor(QByteArrayView templateText);

// The ISO date (YYYY-MM-DD) that follows anchor in page, or an empty array. A page keeps the date it
// was first given this way: the page is its own record, as the feed is.
QByteArray dateInPage(QByteArrayView page, QByteArrayView anchor);

// HTML text as plain text for an attribute value: tags left out, "&" (unless it begins a character
// reference), "<", ">", '"' and "'" escaped, spaces and breaks at both ends trimmed.
QByteArray attributeText(QByteArrayView html);

// Plain text (a file name) escaped for HTML: every "&", "<", ">", '"' and "'".
QByteArray escapedText(QByteArrayView text);

// Replaces the tokens in text. pageDate: the entry's date, or today's when it has none.
void replace(QByteArray& text, const ArticleEntry& entry, const ProjectSettings& settings);

} // namespace PageTokens
