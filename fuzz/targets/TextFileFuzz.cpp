// The text-file rule on any bytes: byte-order marks, UTF-16 into the code page, NUL, every kind of line
// break, and the form a file is written back in.
#include "CodePage.h"
#include "FuzzTarget.h"
#include "TextFile.h"

QUORVEL_FUZZ_TARGET(textfile)
{
    const QByteArray fileBytes = FuzzInput::bytes(data, size).toByteArray();
    const TextFile::Decoded decoded = TextFile::decode(fileBytes);
    FUZZ_CHECK(!decoded.text.contains('\0'));

    const QByteArrayList lines = TextFile::splitLines(decoded.text);
    const QByteArray normal = TextFile::normalizeLineBreaks(decoded.text);
    // The one-pass form and the two-step form are the same rule.
    FUZZ_CHECK(normal == TextFile::joinLines(lines));
    FUZZ_CHECK(TextFile::isNormalized(normal));
    FUZZ_CHECK(TextFile::normalized(normal) == normal);
    FUZZ_CHECK(TextFile::isNormalized(decoded.text) == (normal == decoded.text));

    // Written in its own form and read again, the text keeps its lines; 8-bit text that itself begins
    // like a byte-order mark would read as UTF-16 and is left out.
    const QByteArray written = TextFile::encodeForFile(decoded.text, decoded.wasUtf16);
    const bool looksLikeMark = normal.startsWith("\xFF\xFE") || normal.startsWith("\xFE\xFF");
    if (!decoded.wasUtf16 && !looksLikeMark) {
        FUZZ_CHECK(TextFile::decode(written).text == normal);
    }
    (void)CodePage::encode(CodePage::decode(decoded.text));
    return 0;
}
