// DOS file services (int 21h) over the Linux file system. Names are DOS
// names in code page 852. Every call returns a DOS error code, 0 = success
// (2 file not found, 3 path not found, 4 too many open files, 5 access
// denied, 6 invalid handle, 15 invalid drive, 18 no more files).
#pragma once

#include <cstdint>

namespace platform {

inline constexpr uint16_t kDosOk = 0;
inline constexpr uint16_t kDosFileNotFound = 2;
inline constexpr uint16_t kDosPathNotFound = 3;
inline constexpr uint16_t kDosTooManyFiles = 4;
inline constexpr uint16_t kDosAccessDenied = 5;
inline constexpr uint16_t kDosInvalidHandle = 6;

enum class DosOpenMode : uint8_t { Read = 0, Write = 1, ReadWrite = 2 };

uint16_t DosOpen(const char* name, DosOpenMode mode, uint16_t* handle);  // 3Dh
uint16_t DosRead(uint16_t handle, void* buffer, uint16_t count, uint16_t* done);  // 3Fh
uint16_t DosClose(uint16_t handle);  // 3Eh

// Resets the file system state (closes every handle).
void DosFilesReset();

// The data files (font, standard pointer, text table) are looked for in the
// current directory, then in the configuration directory, then in these
// directories in order. The host sets them from where the program was built
// or installed.
void DosSetDataDirectories(const char* const* directories, int count);

}  // namespace platform
