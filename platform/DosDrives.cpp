// The drive table: which host directory each drive letter stands for, the
// current drive and the current directory of every drive, the resolution of
// DOS names into host paths, and the drive services (free space, the logical
// drive map, the equipment word).
//
// Gotchas:
// - A DOS directory holds at most 64 characters ("\" and the names). When
//   the host's current directory would need more, it is mounted as a drive
//   letter of its own for the run, so the program never sees a path it
//   cannot hold.
// - Unless --portable, the bare names of the configuration file and its
//   temporary file stand for files in the user's configuration directory,
//   those of the swap files for files in the run's private directory,
//   and the bare names of the data files are also looked for there and in
//   the data directories, so a run in any directory finds them and leaves
//   nothing behind. With --portable the data files are looked for in the
//   data directories only, never in the configuration directory, so a
//   portable run in a directory without them still has the installed ones.

#include "platform/DosDrives.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/DosFiles.h"
#include "platform/Machine.h"

namespace platform {

namespace {

using dosfs::ResolvedPath;

struct DriveState {
    std::string root[27];                    // host directory per drive, 1 = A
    std::vector<std::string> directory[27];  // current directory components
    uint8_t current = 3;                     // C:
    int floppies = 0;
    uint8_t floppy_last_used = 1;  // A: or B: on a single floppy drive
    bool portable = false;
    std::string config_directory;
    std::vector<std::string> data_directories;  // kept across resets: set by the host
};
DriveState drives;

const char* const kPinnedNames[] = {"ZUVROL.CFG", "SMAZAT.$$$"};
// "<number>.$$$": a swap file's name.
bool IsSwapName(const std::string& canonical) {
    const size_t dot = canonical.find('.');
    if (dot == 0 || dot == std::string::npos || canonical.substr(dot) != ".$$$") return false;
    for (size_t i = 0; i < dot; ++i) {
        if (canonical[i] < '0' || canonical[i] > '9') return false;
    }
    return true;
}
// The data files as they are installed; compared by their canonical names.
const char* const kDataNames[] = {"vtdflt.fnt", "stdsipka.kur", "Q8TXTCZ.DAT"};

// Every path the program resolves is checked against these, so their
// canonical names are made once rather than at each check.
bool IsDataName(const std::string& canonical) {
    static const std::vector<std::string> canonical_names = [] {
        std::vector<std::string> names;
        for (const char* name : kDataNames) {
            std::string upper;
            if (dosfs::CanonicalDosName(name, false, &upper)) names.push_back(std::move(upper));
        }
        return names;
    }();
    return std::find(canonical_names.begin(), canonical_names.end(), canonical) !=
           canonical_names.end();
}

// A name with a "$" in its extension is a scratch file in the DOS manner
// ("ZUVRSAVE.$$$"), which the program creates under its own spelling and
// looks for again at every start to remove a killed run's leftovers.
bool IsScratchName(const std::string& canonical) {
    const size_t dot = canonical.find('.');
    return dot != std::string::npos && canonical.find('$', dot) != std::string::npos;
}

// Where a data file that is not in the current directory is looked for.
std::vector<std::string> DataFilePlaces() {
    std::vector<std::string> places;
    if (!drives.portable && !drives.config_directory.empty())
        places.push_back(drives.config_directory);
    places.insert(places.end(), drives.data_directories.begin(), drives.data_directories.end());
    return places;
}

std::string Join(const std::string& directory, const std::string& name) {
    if (!directory.empty() && directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

// An absolute host path with "." and ".." and symbolic links resolved as far
// as the path exists, so that roots and paths compare by prefix.
std::string CanonicalHostPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return {};
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    if (error) return absolute.lexically_normal().string();
    std::string out = canonical.string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

// The host components of path below root, when root holds it.
bool BelowRoot(const std::string& root, const std::string& path, std::vector<std::string>* rest) {
    if (root == "/") {
        if (path.empty() || path[0] != '/') return false;
    } else if (path.compare(0, root.size(), root) != 0 ||
               (path.size() > root.size() && path[root.size()] != '/')) {
        return false;
    }
    rest->clear();
    size_t pos = root == "/" ? 1 : root.size();
    while (pos < path.size()) {
        if (path[pos] == '/') {
            ++pos;
            continue;
        }
        const size_t end = std::min(path.find('/', pos), path.size());
        rest->push_back(path.substr(pos, end - pos));
        pos = end;
    }
    return true;
}

size_t DirectoryLength(const std::vector<std::string>& components) {
    size_t length = 1;
    for (size_t i = 0; i < components.size(); ++i) length += components[i].size() + (i ? 1 : 0);
    return length;
}

// The DOS names of host components below a directory; false when one of
// them is not listed there (it does not exist, or cannot be read).
bool HostComponentsToDos(std::string host, const std::vector<std::string>& rest,
                         std::vector<std::string>* dos) {
    dos->clear();
    for (const std::string& name : rest) {
        const dosfs::Listing& listing = dosfs::ListHostDirectory(host);
        auto it = std::find_if(listing.entries.begin(), listing.entries.end(),
                               [&](const dosfs::HostEntry& e) { return listing.Host(e) == name; });
        if (it == listing.entries.end()) return false;
        dos->push_back(it->dos);
        host = Join(host, name);
    }
    return true;
}

// The best drive (the longest matching root) for a canonical host path.
int DriveHolding(const std::string& path, std::vector<std::string>* rest) {
    int best = 0;
    size_t best_length = 0;
    std::vector<std::string> candidate;
    for (int d = 1; d <= 26; ++d) {
        if (drives.root[d].empty() || !BelowRoot(drives.root[d], path, &candidate)) continue;
        if (best == 0 || drives.root[d].size() > best_length) {
            best = d;
            best_length = drives.root[d].size();
            *rest = candidate;
        }
    }
    return best;
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host name of one DOS component. When the directory cannot be listed
// (search permission without read permission), the spellings the name is
// most likely to have are tried directly.
std::string LookupComponent(const std::string& host_directory, const std::string& dos_name) {
    std::string host = dosfs::FindHostName(host_directory, dos_name);
    if (!host.empty() || dosfs::ListHostDirectory(host_directory).error == 0) return host;
    const std::string upper = dosfs::Cp852ToUtf8(dos_name);
    std::string lower = upper;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    }
    for (const std::string& candidate : {lower, upper}) {
        struct stat st {};
        if (lstat(Join(host_directory, candidate).c_str(), &st) == 0) return candidate;
    }
    return {};
}

}  // namespace

namespace dosfs {

std::string ResolvedPath::HostPath() const {
    if (last.empty()) return host_directory;
    return Join(host_directory, host_name.empty() ? Cp852ToUtf8(spelled) : host_name);
}

const std::string& DriveRoot(uint8_t drive) {
    static const std::string none;
    return drive >= 1 && drive <= 26 ? drives.root[drive] : none;
}

uint8_t CurrentDrive() { return drives.current; }

const std::vector<std::string>& DriveDirectory(uint8_t drive) { return drives.directory[drive]; }

void SetDriveDirectory(uint8_t drive, std::vector<std::string> components) {
    drives.directory[drive] = std::move(components);
}

void SetCurrentDrive(uint8_t drive) { drives.current = drive; }

bool PortableMode() { return drives.portable || drives.config_directory.empty(); }

std::string ConfigDirectory(bool create) {
    if (create && !drives.config_directory.empty()) {
        std::error_code error;
        std::filesystem::create_directories(drives.config_directory, error);
    }
    return drives.config_directory;
}

void NoteDriveUsed(uint8_t drive) {
    if (drives.floppies == 1 && (drive == 1 || drive == 2)) drives.floppy_last_used = drive;
}

std::string DriveLabel(uint8_t drive) {
    const std::string& root = DriveRoot(drive);
    if (root.empty() || root == "/") return {};
    bool exact = false;
    const std::string cp = HostNameToCp852(std::filesystem::path(root).filename().string(), &exact);
    std::string label;
    for (char c : cp) {
        std::string one;
        if (c != '.' && label.size() < 11 && CanonicalDosName(std::string(1, c), false, &one))
            label += one;
    }
    if (label.size() > 8) label = label.substr(0, 8) + "." + label.substr(8);
    return label;
}

std::string FindDataFile(const std::string& canonical) {
    if (!IsDataName(canonical)) return {};
    for (const std::string& place : DataFilePlaces()) {
        const std::string host = FindHostNameBySpelling(place, canonical);
        if (host.empty()) continue;
        struct stat st {};
        const std::string path = Join(place, host);
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
    return {};
}

namespace {

// A bare name of the user's files (pinned to the configuration directory)
// or of the swap files (the run's private directory), outside portable
// mode. Returns false when path is no such name; otherwise *status is the
// outcome of resolving it.
bool ResolvePinnedName(std::string_view path, ResolvedPath* out, uint16_t* status) {
    std::string canonical;
    if (drives.portable || path.find_first_of("\\/") != std::string_view::npos ||
        !CanonicalDosName(path, false, &canonical)) {
        return false;
    }
    const bool config = std::find(std::begin(kPinnedNames), std::end(kPinnedNames), canonical) !=
                        std::end(kPinnedNames);
    const bool swap = !config && IsSwapName(canonical);
    if (!config && !swap) return false;
    out->pinned = true;
    out->host_directory = config ? drives.config_directory : RunDirectory(true);
    // No home directory known, or no private directory possible: these
    // files are not kept anywhere else.
    if (out->host_directory.empty()) {
        *status = kDosPathNotFound;
        return true;
    }
    out->last = canonical;
    out->spelled = SpelledDosName(path);
    out->host_name = FindHostName(out->host_directory, canonical);
    *status = kDosOk;
    return true;
}

// Applies the directory part of path to components (the drive's current
// directory, or empty for a path from the root) and leaves its last
// segment in *last: empty when the path names a directory itself.
uint16_t WalkDosSegments(std::string_view path, std::vector<std::string>* components,
                         std::string_view* last) {
    std::vector<std::string_view> segments;
    size_t pos = 0;
    while (pos <= path.size()) {
        const size_t end = std::min(path.find_first_of("\\/", pos), path.size());
        segments.push_back(path.substr(pos, end - pos));
        pos = end + 1;
    }
    // A leading separator gives an empty first segment, a trailing one an
    // empty last segment (the directory itself).
    *last = segments.back();
    segments.pop_back();
    for (size_t i = 0; i < segments.size(); ++i) {
        const std::string_view s = segments[i];
        if (s.empty() && i == 0) continue;
        if (s.empty()) return kDosPathNotFound;
        if (s == ".") continue;
        if (s == "..") {
            if (components->empty()) return kDosPathNotFound;
            components->pop_back();
            continue;
        }
        std::string component;
        if (!CanonicalDosName(s, false, &component)) return kDosPathNotFound;
        components->push_back(std::move(component));
    }
    if (*last == ".") {
        *last = {};
    } else if (*last == "..") {
        if (components->empty()) return kDosPathNotFound;
        components->pop_back();
        *last = {};
    }
    return kDosOk;
}

// The host directory of the DOS directory below the drive's root; empty
// when a component is missing or is no directory.
std::string HostDirectoryOf(const std::string& root, const std::vector<std::string>& components) {
    std::string host = root;
    for (const std::string& component : components) {
        const std::string host_name = LookupComponent(host, component);
        if (host_name.empty()) return {};
        host = Join(host, host_name);
        if (!IsDirectory(host)) return {};
    }
    return host;
}

}  // namespace

uint16_t ResolveDosPath(std::string_view name, bool allow_wildcards, ResolvedPath* out) {
    *out = ResolvedPath();
    std::string_view path = name;
    uint8_t drive = drives.current;
    const bool has_drive = path.size() >= 2 && path[1] == ':';
    if (has_drive) {
        uint8_t letter = uint8_t(path[0]);
        if (letter > 'Z') letter = uint8_t(letter - 32);
        if (letter < 'A' || letter > 'Z') return kDosInvalidDrive;
        drive = uint8_t(letter - '@');
        path.remove_prefix(2);
    }
    NoteDriveUsed(drive);
    out->drive = drive;
    uint16_t status = kDosOk;
    if (!has_drive && ResolvePinnedName(path, out, &status)) return status;

    const std::string& root = DriveRoot(drive);
    if (root.empty()) return drive <= 2 ? kDosDriveNotReady : kDosInvalidDrive;
    std::vector<std::string> components;
    if (path.empty() || (path[0] != '\\' && path[0] != '/')) components = drives.directory[drive];
    std::string_view last;
    status = WalkDosSegments(path, &components, &last);
    if (status != kDosOk) return status;
    if (!last.empty()) {
        if (!CanonicalDosName(last, allow_wildcards, &out->last)) return kDosPathNotFound;
        out->spelled = SpelledDosName(last);
    }
    if (DirectoryLength(components) > kDosMaxDirectory) return kDosPathNotFound;

    std::string host = HostDirectoryOf(root, components);
    if (host.empty()) return kDosPathNotFound;
    out->dos_directory = std::move(components);
    out->host_directory = std::move(host);
    if (!out->last.empty() && out->last.find_first_of("*?") == std::string::npos) {
        // The data files and the scratch files are looked for here at every
        // start, in whatever directory the editor runs, and usually are not
        // there; a listing of a big directory to be sure of that would cost
        // more than the start itself. So only their spellings are tried.
        out->host_name = IsDataName(out->last) || IsScratchName(out->last)
                             ? FindHostNameBySpelling(out->host_directory, out->last)
                             : LookupComponent(out->host_directory, out->last);
    }
    return kDosOk;
}

}  // namespace dosfs

void DosFilesReset(const MachineOptions& options) {
    dosfs::CloseAllHandles();
    dosfs::ForgetAllSearches();
    dosfs::ForgetAllListings();
    std::vector<std::string> data = std::move(drives.data_directories);
    drives = DriveState();
    drives.data_directories = std::move(data);

    drives.root[3] = "/";
    dosfs::RemoveDeadRunDirectories();
    std::string home;
    if (const char* variable = std::getenv("HOME"); variable && variable[0] == '/') {
        home = variable;
    } else if (const passwd* entry = getpwuid(geteuid());
               entry && entry->pw_dir && entry->pw_dir[0] == '/') {
        // A service or a cron job may run without HOME; the user is known.
        home = entry->pw_dir;
    }
    if (!home.empty() && IsDirectory(home)) drives.root[4] = CanonicalHostPath(home);
    for (const DriveMapping& mapping : options.drives) {
        char letter = mapping.letter;
        if (letter >= 'a' && letter <= 'z') letter = char(letter - 32);
        if (letter < 'A' || letter > 'Z') continue;
        drives.root[letter - '@'] = CanonicalHostPath(mapping.host_directory);
    }
    drives.floppies = std::clamp(options.floppy_drives, 0, 4);
    drives.portable = options.portable;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        drives.config_directory = std::string(xdg) + "/zuvrol";
    } else if (!home.empty()) {
        drives.config_directory = home + "/.config/zuvrol";
    }

    std::string start = options.host_current_directory;
    if (start.empty()) {
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer)) start = buffer;
    }
    start = CanonicalHostPath(start.empty() ? "/" : start);
    std::vector<std::string> rest, dos;
    const int drive = DriveHolding(start, &rest);
    if (drive != 0 && HostComponentsToDos(drives.root[drive], rest, &dos) &&
        DirectoryLength(dos) <= kDosMaxDirectory) {
        drives.current = uint8_t(drive);
        drives.directory[drive] = dos;
        return;
    }
    // The start directory gets a letter of its own.
    for (int d = 3; d <= 26; ++d) {
        if (!drives.root[d].empty()) continue;
        drives.root[d] = start;
        drives.current = uint8_t(d);
        return;
    }
}

void DosFilesReset() { DosFilesReset(MachineOptions()); }

bool HostPathToDos(const std::string& host_path, std::string* dos_path) {
    const std::string path = CanonicalHostPath(host_path);
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0) return false;
    std::vector<std::string> rest, dos;
    const int drive = DriveHolding(path, &rest);
    if (drive == 0 || !HostComponentsToDos(drives.root[drive], rest, &dos)) return false;
    std::vector<std::string> directory = dos;
    if (!S_ISDIR(st.st_mode) && !directory.empty()) directory.pop_back();
    if (DirectoryLength(directory) > kDosMaxDirectory) return false;
    std::string out(1, char('@' + drive));
    out += ":\\";
    for (size_t i = 0; i < dos.size(); ++i) out += (i ? "\\" : "") + dos[i];
    *dos_path = std::move(out);
    return true;
}

std::string DosPathToHost(const char* name) {
    ResolvedPath resolved;
    if (dosfs::ResolveDosPath(name, false, &resolved) != kDosOk) return {};
    return resolved.HostPath();
}

std::string DosDriveRoot(uint8_t drive) { return dosfs::DriveRoot(drive); }

void DosSetDataDirectories(const char* const* directories, int count) {
    drives.data_directories.clear();
    for (int i = 0; i < count; ++i)
        drives.data_directories.push_back(CanonicalHostPath(directories[i]));
}

std::string DosConfigDirectory() { return drives.config_directory; }

std::vector<DosMissingDataFile> DosMissingDataFiles() {
    std::vector<DosMissingDataFile> missing;
    for (const char* name : kDataNames) {
        // Found as the program's open finds it: the current directory first.
        ResolvedPath path;
        if (dosfs::ResolveDosPath(name, false, &path) == kDosOk && !path.host_name.empty() &&
            !path.pinned) {
            struct stat st {};
            if (stat(path.HostPath().c_str(), &st) == 0 && S_ISREG(st.st_mode)) continue;
        }
        std::string canonical;
        dosfs::CanonicalDosName(name, false, &canonical);
        if (!dosfs::FindDataFile(canonical).empty()) continue;
        DosMissingDataFile entry;
        entry.name = name;
        if (!path.host_directory.empty()) entry.searched.push_back(path.host_directory);
        for (const std::string& place : DataFilePlaces()) entry.searched.push_back(place);
        missing.push_back(std::move(entry));
    }
    return missing;
}

bool DosPrivateSwapFiles() { return !drives.portable; }

uint8_t DosGetCurrentDrive() { return uint8_t(drives.current - 1); }

uint8_t DosSelectDrive(uint8_t drive) {
    if (drive < 26 && !drives.root[drive + 1].empty()) drives.current = uint8_t(drive + 1);
    return 26;
}

uint16_t DosGetCurrentDirectory(uint8_t drive, std::string* path) {
    if (drive == 0) drive = drives.current;
    if (drive > 26 || drives.root[drive].empty()) return kDosInvalidDrive;
    std::string out;
    for (size_t i = 0; i < drives.directory[drive].size(); ++i)
        out += (i ? "\\" : "") + drives.directory[drive][i];
    *path = std::move(out);
    return kDosOk;
}

DosFreeSpace DosGetFreeSpace(uint8_t drive) {
    if (drive == 0) drive = drives.current;
    DosFreeSpace answer;
    const std::string& root = dosfs::DriveRoot(drive);
    dosfs::NoteDriveUsed(drive);
    struct statvfs vfs {};
    if (root.empty() || statvfs(root.c_str(), &vfs) != 0) return answer;
    const uint64_t total = uint64_t(vfs.f_blocks) * vfs.f_frsize;
    const uint64_t free = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    // The smallest cluster that numbers the whole disk in 16 bits, as a
    // FAT16 volume would have it; larger disks are capped.
    uint16_t sectors = 1;
    while (sectors < 64 && total / (uint64_t(sectors) * 512) > 65535)
        sectors = uint16_t(sectors * 2);
    const uint64_t cluster = uint64_t(sectors) * 512;
    answer.sectors_per_cluster = sectors;
    answer.bytes_per_sector = 512;
    answer.free_clusters = uint16_t(std::min<uint64_t>(free / cluster, 65535));
    answer.total_clusters = uint16_t(std::min<uint64_t>(total / cluster, 65535));
    return answer;
}

bool DosGetLogicalDriveMap(uint8_t drive, uint8_t* map) {
    if (drive == 0) drive = drives.current;
    if (drive == 1 || drive == 2) {
        *map =
            (drives.floppies == 1 && dosfs::DriveRoot(drive).empty()) ? drives.floppy_last_used : 0;
        return true;
    }
    if (dosfs::DriveRoot(drive).empty()) return false;
    *map = 0;
    return true;
}

uint16_t BiosEquipmentList() {
    uint16_t word = 0x0020;  // initial video mode 80 x 25 colour
    if (drives.floppies > 0) word |= uint16_t(0x0001 | ((drives.floppies - 1) << 6));
    return word;
}

}  // namespace platform
