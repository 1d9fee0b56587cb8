// DOS services on a Linux host: paths and drive letters, directory search, file handles
// with DOS access modes, byte-range locks, DOS error codes, date and time, environment.
//
// Every call that can fail returns a DOS error code (0 = success) and never throws; the
// run-time layer (platform/runtime/runtime.h) decides whether a code becomes a run-time error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kade::dos {

// DOS error codes the programs know texts for.
inline constexpr uint16_t kOk = 0;
inline constexpr uint16_t kInvalidFunction = 1;
inline constexpr uint16_t kFileNotFound = 2;
inline constexpr uint16_t kPathNotFound = 3;
inline constexpr uint16_t kTooManyFiles = 4;
inline constexpr uint16_t kAccessDenied = 5;
inline constexpr uint16_t kInvalidHandle = 6;
inline constexpr uint16_t kInvalidAccess = 12;
inline constexpr uint16_t kInvalidDrive = 15;
inline constexpr uint16_t kNoMoreFiles = 18;
inline constexpr uint16_t kLockViolation = 33;
inline constexpr uint16_t kFileExists = 80;
inline constexpr uint16_t kReadFault = 100;
inline constexpr uint16_t kWriteFault = 101;
inline constexpr uint16_t kWriteProtected = 150;

// Maps a host errno value to the DOS code that describes it best.
uint16_t ErrnoToDos(int err);

// ---- Paths ---------------------------------------------------------------------------------
//
// A name arrives in DOS form ("c:\ra\msgbase\", "..\x", "DBF001.DBF") or host form
// ("/srv/bbs/x"); both separators work. A drive letter is looked up in KADE_DRIVES
// ("C=/srv/bbs/c;D=/mnt/d"); an unmapped drive is an invalid drive (15). A name rooted
// with a backslash and no drive uses the drive that holds the current directory, or the
// host root when no drive holds it; a name rooted with a slash is a host path.
// Each component is looked up exactly first, then case-blind.

// Resolves an existing file or directory. Returns 0 and the host path, or 2/3/15.
uint16_t ResolveExisting(std::string_view name, std::string& host);

// Resolves a name to be created: the folders must exist; a last component that does not
// exist yet comes back in upper case, as DOS stores names. Returns 0 or 3/15.
uint16_t ResolveForCreate(std::string_view name, std::string& host);

// Replaces the drive mapping (tests); by default it is read once from KADE_DRIVES.
void SetDriveMap(std::string_view spec);

// The entries of the mapping that map no drive because they are not of the form
// LETTER=/folder ("C:/x", "C = /x", "CC=/x"), as written; empty when all are read.
std::vector<std::string> UnreadDriveEntries();

// The host folder drive `letter` maps to, or "" when unmapped.
std::string DriveRoot(char letter);

// The current directory in DOS form ("C:\RA\DOOR") when a mapped drive holds it, else the
// host path.
std::string CurrentDirectory();
uint16_t ChangeDirectory(std::string_view name);
// False when the path of the current directory is too long for the host to open the files
// in it (its length, or 0 when the host cannot even give it, in `length`): every name there
// would then fail as "not found".
bool WorkingFolderFits(std::size_t& length);
// The longest path of a working folder that leaves room for an 8.3 name.
inline constexpr std::size_t kLongestWorkingFolder = 4096 - 1 - 1 - 12;

// Splits "c:\ra\x.dbf" into directory part "c:\ra\" and file part "x.dbf".
void SplitName(std::string_view name, std::string& dir, std::string& file);

// ---- Directory search ----------------------------------------------------------------------

inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSystem = 0x04;
inline constexpr uint8_t kVolumeLabel = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
inline constexpr uint8_t kAnyFile = 0x3F;

struct DirEntry {
  std::string name;      // as DOS shows it: the 8.3 name in upper case
  std::string hostPath;  // where it really is
  uint8_t attr = 0;      // read-only = no write permission; directories 0x10; files 0x20
  uint32_t size = 0;
  uint16_t time = 0;  // DOS packed time (hours << 11 | minutes << 5 | seconds / 2)
  uint16_t date = 0;  // DOS packed date ((year - 1980) << 9 | month << 5 | day)
};

// True for a name that is a valid DOS 8.3 name (up to 8 + 3 characters, no blanks or
// forbidden characters, at most one dot).
bool IsValid83(std::string_view name);

// True when the 8.3 name matches the 8.3 pattern with DOS wildcard rules ('?' matches one
// character or the end of the part, '*' the rest of the part).
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Finds the entries matching the pattern (directory part plus a wildcard file part).
// Normal files and read-only/archive files are always found; hidden, system and directory
// entries only when their bit is in attrMask. Names that are not valid 8.3 names are never
// found. Results come in name order. Returns 0 (possibly with no entries: callers treat an
// empty result as DOS error 18) or 3/15 for a bad directory. On a case-sensitive host two
// entries may share one DOS name (DBF001.TXT and dbf001.txt): DOS shows one, the first in
// name order; the others go to `sameName` when given. Entries that match but are neither a
// file nor a folder (a named pipe, a device, a socket) are never found either: they go to
// `unfit` when given (name and hostPath only), so that a job can say it passed them over.
uint16_t FindFiles(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& out,
                   std::vector<DirEntry>* sameName = nullptr, std::vector<DirEntry>* unfit = nullptr);

// ---- File handles --------------------------------------------------------------------------
//
// The open mode byte: access in bits 0-2 (0 read, 1 write, 2 read/write), sharing in
// bits 4-6 (0 compatibility, 1 deny all, 2 deny write, 3 deny read, 4 deny none). The
// sharing bits are carried with the handle; locks are the means of concurrency here.
// Handles are host descriptors; 0 is never a valid handle of ours.

// Whether an open goes through a symbolic link at the name. kRefuse is for files of this
// program alone (a table built aside): a link, or an entry that is no regular file (a
// folder, a pipe, a device), at the name is refused with 5 and nothing is opened through it.
// With kFollow a link is followed only when it leads to a file of the link's owner or is
// this user's own; a pipe, a device or a socket at the name is never opened (so an open
// never blocks and never acts on a device): both are refused with 5 (RefusedEntry says why).
enum class Links : uint8_t { kFollow, kRefuse };
uint16_t Open(std::string_view name, uint8_t mode, int& handle, Links links = Links::kFollow);
// Why Open refuses what is at `name` with 5 although it exists: "a named pipe", "a device",
// "a socket", or "a symbolic link that another user made to a file not theirs"; "" when it
// refuses nothing for such a reason (a regular file, a folder, nothing at all).
std::string RefusedEntry(std::string_view name);
// Creates or empties the file (read/write, compatibility mode).
uint16_t Create(std::string_view name, int& handle);
// Creates the file only when the name is free (case-blind), in one step, so a file that
// appears meanwhile is never emptied: anything at the name, a symbolic link included (also
// one that points nowhere), is refused with 80 and left as it is. For temporary files and
// tables built aside, which must never write through a link.
uint16_t CreateNew(std::string_view name, int& handle);
// Opens the lock file `name` for reading and writing, creating it when missing, never
// through a link (a link or no regular file: 5). A file it creates may be opened by every
// user (mode 0666), so that the runs of other users (cron, the BBS user) can lock it too.
uint16_t OpenLockFile(std::string_view name, int& handle);
// True when `name` is the very file open as `handle`: a link at the name is not (kRefuse),
// or is followed to the file it points at (kFollow).
bool IsSameFile(std::string_view name, int handle, Links links = Links::kRefuse);
// True when two handles are open on one file.
bool SameFile(int a, int b);
// How many names (hard links) the file open as `handle` has; 0 when the host cannot say.
uint32_t NameCount(int handle);
// Gives the file open as `handle` the owner, group and permission bits of the file `like`
// (followed through a link): a new version of a file keeps what the old one had, so the
// programs of another user (the door) can still open it. Best effort: an owner this user
// may not give is left, the permissions are still copied. Nothing when `like` is absent.
void KeepOwnerAndMode(int handle, std::string_view like);
uint16_t Close(int handle);
uint8_t HandleMode(int handle);

uint16_t Read(int handle, void* buffer, uint32_t count, uint32_t& moved);
uint16_t Write(int handle, const void* buffer, uint32_t count, uint32_t& moved);
// Positioned versions: they also move the file position to position + moved.
uint16_t ReadAt(int handle, uint32_t position, void* buffer, uint32_t count, uint32_t& moved);
uint16_t WriteAt(int handle, uint32_t position, const void* buffer, uint32_t count, uint32_t& moved);
// ReadAt that leaves the file position alone, so another thread may read the handle at the
// same time (reading ahead of a job).
uint16_t PeekAt(int handle, uint32_t position, void* buffer, uint32_t count, uint32_t& moved);

inline constexpr int kFromStart = 0, kFromCurrent = 1, kFromEnd = 2;
uint16_t Seek(int handle, int64_t offset, int whence, uint32_t& newPosition);
uint16_t FileSize(int handle, uint32_t& size);
// Cuts the file at position.
uint16_t Truncate(int handle, uint32_t position);
// Forces the data of the file to disk.
uint16_t Commit(int handle);
// Starts writing `count` bytes from `position` to disk without waiting for them, so a later
// Commit has less left to wait for. Best effort: nothing happens where the host cannot.
void StartCommit(int handle, uint32_t position, uint32_t count);
uint16_t Duplicate(int handle, int& copy);

// Byte-range locks per handle, never waiting: 0 granted, 33 refused (held by another
// handle, in this process or another), 6 for a bad handle. Regions above 0x40000000 work.
uint16_t LockRegion(int handle, uint32_t offset, uint32_t length);
uint16_t UnlockRegion(int handle, uint32_t offset, uint32_t length);
// True when another handle holds a lock on part of the region; takes no lock itself, and
// works on a handle opened for reading only (for a look that must change nothing).
bool RegionLocked(int handle, uint32_t offset, uint32_t length);

// ---- Names on disk -------------------------------------------------------------------------

uint16_t Erase(std::string_view name);
// Renames; refused with 5 when the new name exists (as DOS does).
uint16_t Rename(std::string_view from, std::string_view to);
// Renames over an existing file in one step (for files written aside and moved into place).
uint16_t ReplaceFile(std::string_view from, std::string_view to);
uint16_t GetAttributes(std::string_view name, uint8_t& attr);
// What is at a name, without following a symbolic link at its last component.
enum class EntryKind : uint8_t { kNone, kFile, kDirectory, kLink, kOther };
EntryKind KindOf(std::string_view name);
uint16_t MakeDirectory(std::string_view name);
bool DirectoryExists(std::string_view name);

// ---- Clock, program, environment -----------------------------------------------------------

struct DateTime {
  uint16_t year = 1980;
  uint8_t month = 1, day = 1, dayOfWeek = 0;  // dayOfWeek 0 = Sunday
  uint8_t hour = 0, minute = 0, second = 0, hundredths = 0;
};
DateTime Now();

// The program's own path (argument zero made absolute), as a host path.
std::string ProgramPath();
// The folder of the program, with a trailing slash.
std::string ProgramDirectory();
// The folder of the installed data files (resource and help files) of a program in
// programDir: "../share/kadedoor/" beside it, as installing and the package lay them out,
// with a trailing slash; "" when there is no such folder.
std::string DataDirectory(std::string_view programDir);

std::string GetEnv(std::string_view name);

}  // namespace kade::dos
