// Every export of ZDQApi.h with arguments drawn for one call: mostly valid
// values, now and then an edge (0, negative, out of range, a null pointer,
// an index without a camera). Output buffers are large enough for any
// frame of the cameras the caller sized them for, so a write past them is
// the SDK's. A test compares the table's names with the library's exports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ZDQApi.h"

// The buffers and files one calling thread hands to its calls.
struct CallScratch {
    std::vector<uint64_t> small;  // out values, arrays, tables: 1 MiB
    std::vector<uint64_t> frame;  // frames: as the caller sizes it
    std::wstring readFile;        // a file the reading calls find (a LUT file)
    std::wstring dataFile;        // a file of this thread's writing calls
    std::wstring folder;          // a log folder
    SetupPacket packet{};
};

// The argument draws of one call on device nDevice.
class Call {
  public:
    Call(int nDevice, std::mt19937& rng, CallScratch& scratch)
        : m_nDevice(nDevice), m_rng(rng), m_scratch(scratch) {}

    // The device; one call in 16 an index without a camera.
    int Index() { return Draw(16) == 15 ? 99 : m_nDevice; }
    // a and b (3 in 8 each), c and d (1 in 8 each): the first two valid
    // values, the last two edges.
    template <typename T>
    T Pick(T a, T b, T c, T d) {
        const unsigned v = Draw(8);
        return v < 3 ? a : v < 6 ? b : v == 6 ? c : d;
    }
    int Count(int n) { return static_cast<int>(Draw(static_cast<unsigned>(n))); }
    bool Flag() { return Draw(2) == 0; }
    // An output or input area of 1 MiB; one call in 16 a null pointer.
    template <typename T>
    T* Out() {
        return Draw(16) == 15 ? nullptr : reinterpret_cast<T*>(m_scratch.small.data());
    }
    // A frame buffer; one call in 16 a null pointer.
    template <typename T>
    T* Frame() {
        return Draw(16) == 15 ? nullptr : reinterpret_cast<T*>(m_scratch.frame.data());
    }
    // A file to read: the LUT file, this thread's file, or none.
    const wchar_t* File() {
        const unsigned v = Draw(8);
        return v < 4 ? m_scratch.readFile.c_str() : v < 7 ? m_scratch.dataFile.c_str() : nullptr;
    }
    // A file to write: this thread's file, or none.
    const wchar_t* OutFile() { return Draw(8) < 7 ? m_scratch.dataFile.c_str() : nullptr; }
    // A log folder, or none.
    const wchar_t* Folder() { return Flag() ? m_scratch.folder.c_str() : nullptr; }
    // A vendor request without a data stage.
    SetupPacket* Packet() {
        m_scratch.packet = SetupPacket{};
        return Draw(16) == 15 ? nullptr : &m_scratch.packet;
    }

  private:
    unsigned Draw(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(m_rng); }

    int m_nDevice;
    std::mt19937& m_rng;
    CallScratch& m_scratch;
};

struct ExportEntry {
    const char* pszName;
    const char* pszGroup;  // the section of ZDQApi.h
    int (*call)(Call& c);
};

extern const ExportEntry kExportTable[];
extern const size_t kExportCount;
