#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Turns web addresses in body HTML into links. An address starts with "http://", or with "www." at
// the very start of the text or after a space (letters compared case-blind), and runs up to the next
// space or "<"; a "www." address gets "http://" in its target. Addresses that already are the target
// of a link ("<a href=\"" or "<a href=”" just before), or the text of a link just opened, are left
// alone. "https://" is not recognised.
QByteArray MakeUrlsClickable(QByteArrayView html);
