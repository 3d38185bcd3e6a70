#pragma once
// A -wal of its header only, as a write killed right after starting its log leaves it: the
// engine's magic, version 3007000, page size 4096, checkpoint 0, salts 1 and 2 and the
// header's checksum, with no frame after it. Shared by the store seeds and the tests of a
// file left so.

#include <QByteArray>

namespace fuzz {

inline QByteArray walHeaderOnly() {
    QByteArray h(32, '\0');
    auto put = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i) h[at + i] = char(v >> (24 - 8 * i));
    };
    put(0, 0x377f0682u);
    put(4, 3007000u);
    put(8, 4096u);
    put(12, 0u);
    put(16, 1u);
    put(20, 2u);
    // the magic's last bit clear: the words are summed as little-endian numbers
    auto word = [&](int at) {
        return quint32(quint8(h[at])) | quint32(quint8(h[at + 1])) << 8 | quint32(quint8(h[at + 2])) << 16 |
               quint32(quint8(h[at + 3])) << 24;
    };
    quint32 s1 = 0, s2 = 0;
    for (int at = 0; at < 24; at += 8) {
        s1 += word(at) + s2;
        s2 += word(at + 4) + s1;
    }
    put(24, s1);
    put(28, s2);
    return h;
}

} // namespace fuzz
