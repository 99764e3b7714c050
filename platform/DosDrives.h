// The DOS drives (see DosFiles.h for the services as a whole): drive letters
// over host directories, the current drive and directories, free space, the
// logical drive map and the equipment word, the data-file search and the
// configuration directory, and the resolution of DOS paths to host paths.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct MachineOptions;

// 47h: drive 0 = current, 1 = A; the path without drive letter and first "\".
uint16_t DosGetCurrentDirectory(uint8_t drive, std::string* path);
uint8_t DosGetCurrentDrive();  // 19h: 0 = A
// 0Eh: selects the drive (0 = A) when it is mounted; returns the number of
// drive letters (26).
uint8_t DosSelectDrive(uint8_t drive);

// 36h. drive 0 = current, 1 = A. sectors_per_cluster is FFFFh for a drive
// DOS rejects (no such drive, no medium); the other values are then 0.
struct DosFreeSpace {
    uint16_t sectors_per_cluster = 0xFFFF;
    uint16_t free_clusters = 0;
    uint16_t bytes_per_sector = 0;
    uint16_t total_clusters = 0;
};
DosFreeSpace DosGetFreeSpace(uint8_t drive);

// 440Eh: the logical drive map. drive 1 = A. Returns false (the carry flag)
// for a drive DOS rejects; otherwise *map is 0 when the physical drive has
// only this letter, else the letter (1 = A) it was last used as.
bool DosGetLogicalDriveMap(uint8_t drive, uint8_t* map);

// int 11h: bit 0 = floppy drives present, bits 6-7 = their number - 1.
uint16_t BiosEquipmentList();

// Resets the file system state (closes every handle, forgets searches) and
// mounts the drives of the options: C: = "/", D: = $HOME, then
// options.drives. The current directory becomes the host's current
// directory (options.host_current_directory, or the process's own) on the
// drive with the longest matching root; when its DOS path would be longer
// than DOS allows, the directory gets a drive letter of its own.
void DosFilesReset(const MachineOptions& options);
// The same with the default options (tests of other units).
void DosFilesReset();

// The DOS path ("C:\DIR\FILE.EXT") of a host path, when a drive holds it and
// the path fits DOS. Used for command-line parameters.
bool HostPathToDos(const std::string& host_path, std::string* dos_path);
// The host path a DOS name stands for now (aliases resolved; for a name that
// does not exist yet, the host path it would be created as). Empty when the
// drive or a directory does not exist.
std::string DosPathToHost(const char* name);
// The host directory behind a drive letter (1 = A); empty when unmounted.
std::string DosDriveRoot(uint8_t drive);

// The data files (font, standard pointer, text table) are looked for in the
// current directory, then in the configuration directory (not with
// --portable), then in these directories in order. The host sets them from
// where the program was built or installed.
void DosSetDataDirectories(const char* const* directories, int count);

// A data file that none of those places holds, with the host directories
// looked in, in order. The program goes on without it (an empty font, no
// standard pointer, no texts); the host says so on its terminal.
struct DosMissingDataFile {
    std::string name;  // as installed: "vtdflt.fnt", "stdsipka.kur", "Q8TXTCZ.DAT"
    std::vector<std::string> searched;
};
std::vector<DosMissingDataFile> DosMissingDataFiles();
// The user's configuration directory ($XDG_CONFIG_HOME/zuvrol, default
// ~/.config/zuvrol, the home directory taken from the password database
// when HOME is not set) where the configuration file and its temporary file
// are kept unless --portable. Empty when no home directory is known: the
// configuration file then cannot be opened or written (3), so the settings
// are not kept, rather than written into whatever directory the run is in.
std::string DosConfigDirectory();

// Unless --portable, the bare names of swap files ("<number>.$$$") stand
// for files in a private directory of the run (mode 0700, under
// $XDG_RUNTIME_DIR, else the system's temporary directory), which a normal
// end removes and the next start removes after a kill. True when that is
// so; the program then names its swap files by bare names.
bool DosPrivateSwapFiles();

}  // namespace platform

// For the other DOS files of the platform only.
namespace platform::dosfs {

struct ResolvedPath {
    uint8_t drive = 0;                       // 1 = A
    std::vector<std::string> dos_directory;  // canonical components
    std::string host_directory;              // where the last component lives
    std::string last;                        // canonical last component (may be empty)
    std::string spelled;                     // the last component as the program spelled it
    std::string host_name;                   // host name of the last component; empty: absent
    bool pinned = false;           // redirected to the configuration or the run's directory
    std::string HostPath() const;  // host_directory + "/" + host name or spelling
};
// Resolves a DOS name. The directory part must exist; the last component may
// not. Errors: 15 invalid drive, 21 floppy without a medium, 3 path not found.
uint16_t ResolveDosPath(std::string_view name, bool allow_wildcards, ResolvedPath* out);
// The drive's root in the host, empty when unmounted (drive 1 = A).
const std::string& DriveRoot(uint8_t drive);
// The drive's volume label as a canonical name; empty when it has none.
std::string DriveLabel(uint8_t drive);
uint8_t CurrentDrive();  // 1 = A
// The current directory of a drive as canonical components.
const std::vector<std::string>& DriveDirectory(uint8_t drive);
void SetDriveDirectory(uint8_t drive, std::vector<std::string> components);
void SetCurrentDrive(uint8_t drive);
// The configuration directory, created when create is true.
std::string ConfigDirectory(bool create);
// Resolves the bare data-file names in the configuration and data directories.
std::string FindDataFile(const std::string& canonical);
// Notes that a floppy letter was used, for the logical drive map.
void NoteDriveUsed(uint8_t drive);
bool PortableMode();

}  // namespace platform::dosfs
