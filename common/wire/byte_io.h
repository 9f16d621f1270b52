#pragma once
// Little-endian field access at fixed offsets of a byte buffer.
// Every record on the wire and in stored blobs is read and written through these,
// so layout does not depend on the compiler's struct packing.

#include <QByteArray>
#include <cstdint>
#include <cstring>

namespace wire {

inline bool fits(const QByteArray& buf, qsizetype offset, qsizetype size) {
    return offset >= 0 && size >= 0 && offset <= buf.size() && size <= buf.size() - offset;
}

template <typename T>
T readLE(const char* p) {
    static_assert(std::is_trivially_copyable_v<T>);
    T v;
    std::memcpy(&v, p, sizeof(T));  // the target is little-endian x86/ARM
    return v;
}

template <typename T>
void writeLE(char* p, T v) {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memcpy(p, &v, sizeof(T));
}

// Reads a value at `offset`; a read past the end yields the zero value.
template <typename T>
T get(const QByteArray& buf, qsizetype offset) {
    if (!fits(buf, offset, sizeof(T))) {
        return T{};
    }
    return readLE<T>(buf.constData() + offset);
}

// Writes a value at `offset`, growing the buffer with zeros when needed.
template <typename T>
void put(QByteArray& buf, qsizetype offset, T v) {
    if (buf.size() < offset + static_cast<qsizetype>(sizeof(T))) {
        buf.append(QByteArray(offset + sizeof(T) - buf.size(), '\0'));
    }
    writeLE<T>(buf.data() + offset, v);
}

inline int32_t getI32(const QByteArray& b, qsizetype o) {
    return get<int32_t>(b, o);
}
inline uint8_t getU8(const QByteArray& b, qsizetype o) {
    return get<uint8_t>(b, o);
}
inline double getF64(const QByteArray& b, qsizetype o) {
    return get<double>(b, o);
}
inline void putI32(QByteArray& b, qsizetype o, int32_t v) {
    put<int32_t>(b, o, v);
}
inline void putU8(QByteArray& b, qsizetype o, uint8_t v) {
    put<uint8_t>(b, o, v);
}
inline void putF64(QByteArray& b, qsizetype o, double v) {
    put<double>(b, o, v);
}

}  // namespace wire
