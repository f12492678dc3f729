#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Turns web addresses in body HTML into links. An address starts with "http://", or with "www." at
// the very start of the text or after a space (letters compared case-blind), and runs up to the next
// space or "<"; a "www." address gets "http://" in its target. Addresses that already are the target
// of a link ("<a href=\"" or "<a href=”" just before), or the text of a link just opened, are left
// alone. "https://" is not recognised.
QByteArray MakeUrlsClickable(QByteArrayView html);

// Links the web addresses in the running text of rendered HTML (a Markdown article's body; see
// HtmlText::runningTextMask), so tags, links and code are never touched. An address starts with
// "http://", "https://" or "www." (at the start of a run of text or after a space, a line break or
// "("), runs up to a space, a line break or "<", and leaves a final ".", ",", ";", ":", "!", "?" or
// ")" outside the link; a "www." address gets "http://" in its target.
QByteArray LinkAddressesInHtml(QByteArrayView html);
