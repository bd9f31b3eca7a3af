// The line helpers shared by the identity and POI files, over any bytes: the lines read
// give back the input exactly, and the entry, key and value splits lose or invent nothing.
#include "device/devicelines.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// Aborting marks the input as a crash for the fuzzer, and the message printed first names the
// broken rule.
void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_devicelines: %s\n", what);
        std::abort();
    }
}

void checkLine(const QByteArray &chunk)
{
    const QByteArray content = DeviceLines::withoutLineEnd(chunk);
    require(chunk.startsWith(content), "line content is no prefix of the line");
    // The part after the content is what withoutLineEnd() dropped; the prefix check above keeps
    // this slice in range.
    const QByteArray ending = chunk.sliced(content.size());
    require(ending.isEmpty() || ending == "\n" || ending == "\r\n" || ending == "\r",
            "line ending holds more than a line end");
    require(!content.endsWith('\n'), "line end left in the content");

    const QList<QByteArray> entries = DeviceLines::entries(content);
    QByteArray joined = content;
    joined.replace(',', ';');
    // Both ',' and ';' separate entries, so joining them with ';' must rebuild the content with
    // each ',' turned into ';'. For example, "a=1,b;c" gives "a=1", "b" and "c", which join to
    // "a=1;b;c".
    require(entries.join(';') == joined, "entries lose or add bytes");
    for (const QByteArray &entry : entries) {
        require(!entry.contains(';') && !entry.contains(','), "separator left in an entry");
        const QByteArray key = DeviceLines::keyOf(entry);
        const QByteArray value = DeviceLines::valueOf(entry);
        require(!key.contains('=') && !value.contains('='), "equals sign left in a key or value");
        // Neither part holds '=', so the key must be the text before the first '=', and the value
        // must end before any second one.
        if (entry.contains('='))
            require(entry.startsWith(QByteArray(key + '=' + value)), "key and value are not the entry's");
        else
            require(key == entry && value.isEmpty(), "entry without equals sign split");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&input);
    buffer.open(QIODevice::ReadOnly);

    QByteArray readBack;
    while (!buffer.atEnd()) {
        const QByteArray chunk = DeviceLines::readLine(buffer);
        // Each read must move forward, or this loop would never reach the end.
        require(!chunk.isEmpty(), "empty read before the end");
        require(chunk.size() <= DeviceLines::maxLineBytes, "line over the limit");
        // A '\n' may only be the last byte, so one chunk holds at most one line.
        require(chunk.indexOf('\n') < 0 || chunk.indexOf('\n') == chunk.size() - 1,
                "line read past its end");
        readBack += chunk;
        checkLine(chunk);
    }
    // Chunks cut at maxLineBytes must still add up to the whole input, with nothing skipped or
    // read twice.
    require(readBack == input, "lines do not give back the input");
    return 0;
}
