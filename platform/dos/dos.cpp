/*
 * Carries DOS file calls out on a POSIX host. A DOS name is split into components, walked from a
 * drive's folder, the root or the current directory with case ignored, and the host path found
 * goes to the system calls, whose errno comes back as a DOS error code. Descriptors opened here
 * enter a process-wide table with their DOS mode; reading, writing, seeking, locking and closing
 * consult it first and answer kInvalidHandle for a number it does not hold. The drive map is the
 * other shared state, filled from KADE_DRIVES at first use unless SetDriveMap came earlier.
 */
#include "platform/dos/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>

namespace kade::dos {

namespace {

// ASCII letters only, whatever the locale: bytes above 0x7F pass unchanged, so a multi-byte UTF-8
// character in a host name stays whole.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Upper(c);
  return out;
}

// ---- drive map -----------------------------------------------------------------------------

struct DriveMapState {
  // Set even by an empty map, so the environment is consulted once at most and an earlier
  // SetDriveMap wins.
  bool loaded = false;
  std::map<char, std::string> roots;  // letter -> host folder without trailing slash
  std::vector<std::string> unread;    // entries that are not LETTER=folder
};

DriveMapState& Drives() {
  static DriveMapState state;
  return state;
}

// Replaces the whole map. "c=/srv/bbs/;D=/data" gives C the folder /srv/bbs and D the folder
// /data; a letter given twice keeps its last folder.
void ParseDriveMap(std::string_view spec) {
  auto& d = Drives();
  d.roots.clear();
  d.unread.clear();
  d.loaded = true;
  size_t start = 0;
  // Runs once more when `start` equals the size, which gives an empty item after a final semicolon
  // or for an empty map; empty items are dropped without a report.
  while (start <= spec.size()) {
    size_t end = spec.find(';', start);
    if (end == std::string_view::npos) end = spec.size();
    std::string_view item = spec.substr(start, end - start);
    size_t eq = item.find('=');
    // The "=" must be the second character and a folder must follow: "CD=/x" and "C=" both land in
    // `unread`.
    if (eq == 1 && std::isalpha(static_cast<unsigned char>(item[0])) && item.size() > 2) {
      // UnderRoot looks for the slash right behind the root, so trailing ones are stripped; a lone
      // "/" stays.
      std::string root(item.substr(2));
      while (root.size() > 1 && root.back() == '/') root.pop_back();
      d.roots[Upper(item[0])] = root;
    } else if (!item.empty()) {
      d.unread.emplace_back(item);
    }
    start = end + 1;
  }
}

const std::map<char, std::string>& DriveRoots() {
  auto& d = Drives();
  if (!d.loaded) {
    const char* spec = std::getenv("KADE_DRIVES");
    ParseDriveMap(spec ? spec : "");
  }
  return d.roots;
}

// The current directory; "." when the host cannot give it (a path longer than it handles,
// a folder removed meanwhile), so that names stay relative to it rather than land elsewhere.
std::string HostCwd() {
  char* cwd = getcwd(nullptr, 0);
  if (cwd == nullptr) return ".";
  std::string path(cwd);
  std::free(cwd);
  return path;
}

// The match must end at a component boundary: /srv/bbs holds /srv/bbs/data but not /srv/bbs2. The
// root "/" is answered first, as no second slash follows it.
bool UnderRoot(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root ||
         (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

// The drive whose folder holds the host path (the longest match), or 0.
char DriveOf(const std::string& hostPath) {
  char best = 0;
  size_t bestLen = 0;
  for (const auto& [letter, root] : DriveRoots()) {
    // Of two letters mapped to the same folder the later one wins, since the map runs in letter
    // order and equal lengths replace the best so far.
    if (UnderRoot(hostPath, root) && root.size() >= bestLen) {
      best = letter;
      bestLen = root.size();
    }
  }
  return best;
}

bool IsDirectory(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ExistsHost(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0;
}

std::string Join(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// Finds `name` in folder `dir`: exactly first, then case-blind. Empty when absent.
std::optional<std::string> LookUp(const std::string& dir, const std::string& name) {
  // The exact spelling costs a single stat and wins when several spellings exist; the folder is
  // read only when it fails. The result is the name as the host spells it.
  std::string exact = Join(dir, name);
  if (ExistsHost(exact)) return name;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, name.c_str()) == 0) {
      // Several spellings may exist on a case-sensitive host: take the first in name order.
      if (!found || std::string(e->d_name) < *found) found = e->d_name;
    }
  }
  closedir(d);
  return found;
}

struct Parsed {
  std::string base;                     // host folder the components start from
  std::string root;                     // the walk never goes above this
  std::vector<std::string> components;  // may be empty
};

// Splits a name without checking that its parts exist; the one failure is an unmapped drive
// letter. With C=/srv/bbs, "C:\DATA\X.CTL" gives /srv/bbs as base and root, and the components
// DATA and X.CTL.
uint16_t Parse(std::string_view name, Parsed& out) {
  std::string n(name);
  std::string base, root;
  size_t pos = 0;
  bool backslashRooted = false;
  if (n.size() >= 2 && n[1] == ':' && std::isalpha(static_cast<unsigned char>(n[0]))) {
    char letter = Upper(n[0]);
    auto it = DriveRoots().find(letter);
    if (it == DriveRoots().end()) return kInvalidDrive;
    root = it->second;
    pos = 2;
    if (pos < n.size() && (n[pos] == '\\' || n[pos] == '/')) {
      base = root;
    } else {
      // Relative to the drive: the current directory when the drive holds it.
      std::string cwd = HostCwd();
      // The host has one current directory, not one per drive, so "C:X" starts there only while it
      // lies inside drive C, and otherwise at the drive's folder.
      base = UnderRoot(cwd, root) ? cwd : root;
    }
  } else if (!n.empty() && n[0] == '\\') {
    backslashRooted = true;
    // A leading backslash means the root of the current drive, or the host's root when no drive
    // holds the current directory.
    char letter = DriveOf(HostCwd());
    root = letter ? DriveRoots().at(letter) : std::string("/");
    base = root;
  } else if (!n.empty() && n[0] == '/') {
    // A leading slash marks a host path: it starts at the host's root, and ".." may climb that
    // far.
    root = "/";
    base = "/";
  } else {
    std::string cwd = HostCwd();
    char letter = DriveOf(cwd);
    root = letter ? DriveRoots().at(letter) : std::string("/");
    base = cwd;
  }
  (void)backslashRooted;
  std::vector<std::string> parts;
  std::string cur;
  // Both separators count, and empty parts vanish, so doubled or trailing separators do no harm.
  // "." and ".." stay in the list for Resolve.
  for (size_t i = pos; i < n.size(); ++i) {
    char c = n[i];
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  out.base = base;
  out.root = root;
  out.components = std::move(parts);
  return kOk;
}

// One step up, never above `root`: with the root /srv/bbs, /srv/bbs/DATA goes to /srv/bbs, and a
// further ".." stays there.
std::string Parent(const std::string& path, const std::string& root) {
  if (path == root || path == "/") return path;
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return "/";
  std::string up = path.substr(0, slash);
  if (!UnderRoot(up, root)) return root;
  return up;
}

// Walks the components, replacing each by its spelling on disk. A missing last component gives
// kFileNotFound, a missing one before it kPathNotFound. `host` is written only on success. A name
// without components, such as "C:\", yields its base without a check that it exists.
uint16_t Resolve(std::string_view name, bool forCreate, std::string& host) {
  if (name.empty()) return kFileNotFound;
  Parsed p;
  if (uint16_t rc = Parse(name, p)) return rc;
  std::string cur = p.base;
  for (size_t i = 0; i < p.components.size(); ++i) {
    const std::string& c = p.components[i];
    bool last = i + 1 == p.components.size();
    if (c == ".") continue;
    // Works on the text of the path: after a link to a folder, ".." returns to the folder that
    // holds the link, not to the parent of its target.
    if (c == "..") {
      cur = Parent(cur, p.root);
      continue;
    }
    if (!IsDirectory(cur)) return kPathNotFound;
    auto found = LookUp(cur, c);
    if (found) {
      cur = Join(cur, *found);
    } else if (last && forCreate) {
      // A name not on disk yet is created in upper case; one that exists in another spelling was
      // found above and keeps it.
      cur = Join(cur, UpperText(c));
    } else {
      return last ? kFileNotFound : kPathNotFound;
    }
  }
  host = cur;
  return kOk;
}

// ---- handles -------------------------------------------------------------------------------

std::mutex g_modesMutex;
// Never destroyed: static objects of other modules may close handles during process exit.
std::map<int, uint8_t>& Modes() {
  static auto* modes = new std::map<int, uint8_t>;
  return *modes;
}

// Overwrites an existing entry, since the host hands out the numbers of closed descriptors again.
void RememberMode(int fd, uint8_t mode) {
  std::lock_guard<std::mutex> lock(g_modesMutex);
  Modes()[fd] = mode;
}

bool KnownHandle(int fd) {
  std::lock_guard<std::mutex> lock(g_modesMutex);
  return Modes().count(fd) != 0;
}

// Moves a new descriptor off 0-2, so a handle of ours is never 0 and never a standard stream.
int Settle(int fd) {
  if (fd >= 3) return fd;
  // Takes the lowest free number from 3 up. The original is closed whether or not that worked, so
  // it cannot leak, and a failure comes back as -1, which Adopt reports as kTooManyFiles.
  int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  ::close(fd);
  return moved;
}

// A freshly opened descriptor becomes a handle of ours with its DOS mode.
uint16_t Adopt(int fd, uint8_t mode, int& handle) {
  fd = Settle(fd);
  if (fd < 0) return kTooManyFiles;
  RememberMode(fd, mode);
  handle = fd;
  return kOk;
}

// A file is read-only for DOS when it has no write permission bit, or when this user cannot
// write it (another owner, a read-only mount): DOS would show the read-only attribute.
bool WriteProtected(const std::string& host, const struct stat& st) {
  // Both tests are needed: for the superuser access() grants writing even without a write bit, and
  // the mode bits alone say nothing about another owner or a read-only mount.
  return (st.st_mode & 0222) == 0 || access(host.c_str(), W_OK) != 0;
}

// Packs local time into the two DOS words, with seconds halved. 13:45:30 becomes 13<<11 | 45<<5 |
// 15 = 0x6DAF, and 15 March 2024 becomes 44<<9 | 3<<5 | 15 = 0x586F.
void PackDosTime(time_t t, uint16_t& dosTime, uint16_t& dosDate) {
  struct tm tm {};
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  // The year has seven bits counted from 1980. Earlier times become midnight of 1 January 1980;
  // later than 2107 only the year is held back, while month, day and time stay.
  if (year < 1980) {
    dosTime = 0;
    dosDate = (1 << 5) | 1;
    return;
  }
  if (year > 2107) year = 2107;
  dosTime = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  dosDate = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

// Sets or clears a lock without waiting. These locks belong to the open file description, not to
// the process: two opens of one file in this program exclude each other, and closing one does not
// drop the other's locks.
uint16_t Lock(int handle, uint32_t offset, uint32_t length, short type) {
  if (!KnownHandle(handle)) return kInvalidHandle;
  // For the host a length of zero means "to the end of the file", so it must not get that far.
  if (length == 0) return kOk;
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  // The host refuses open-file-description locks unless this field is zero.
  fl.l_pid = 0;
  if (fcntl(handle, F_OFD_SETLK, &fl) == 0) return kOk;
  if (errno == EAGAIN || errno == EACCES) return kLockViolation;
  if (errno == EBADF && type == F_WRLCK) {
    // A handle opened for reading only cannot hold a write lock; a read lock still keeps
    // writers out of the region.
    fl.l_type = F_RDLCK;
    if (fcntl(handle, F_OFD_SETLK, &fl) == 0) return kOk;
    if (errno == EAGAIN || errno == EACCES) return kLockViolation;
  }
  // A file system without byte-range locks answers as DOS without SHARE: invalid function.
  if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) return kInvalidFunction;
  return ErrnoToDos(errno);
}

// A symbolic link is followed only when the file it leads to has the link's owner, or the
// link is this user's own: a link another user planted must not make this program read or
// write a file that user could not (the kernel's rule in sticky folders). On success `st`
// describes what the name leads to.
bool FollowedEntry(const std::string& host, struct stat& st) {
  // The caller fills `st` with lstat. The link's owner is saved before stat overwrites the record
  // with the target, which the caller's later type and inode checks then see.
  if (!S_ISLNK(st.st_mode)) return true;
  const uid_t linkOwner = st.st_uid;
  if (stat(host.c_str(), &st) != 0) return false;
  return linkOwner == st.st_uid || linkOwner == geteuid();
}

}  // namespace

// Says in words why an entry would be refused, without opening it. Behind an accepted link the
// target's type is judged, so a link to a pipe reads "a named pipe". Empty means no such reason,
// and also a name that cannot be resolved.
std::string RefusedEntry(std::string_view name) {
  std::string host;
  if (ResolveExisting(name, host) != kOk) return {};
  struct stat st {};
  if (lstat(host.c_str(), &st) != 0) return {};
  if (S_ISLNK(st.st_mode)) {
    const uid_t linkOwner = st.st_uid;
    if (stat(host.c_str(), &st) != 0) return {};
    if (linkOwner != st.st_uid && linkOwner != geteuid())
      return "a symbolic link that another user made to a file not theirs";
  }
  if (S_ISFIFO(st.st_mode)) return "a named pipe";
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) return "a device";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  return {};
}

// An error not listed becomes kAccessDenied, so no failure can pass as kOk.
uint16_t ErrnoToDos(int err) {
  switch (err) {
    case 0:
      return kOk;
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case ETXTBSY:
    case EBUSY:
      return kAccessDenied;
    case EBADF:
      return kInvalidHandle;
    case EINVAL:
      return kInvalidFunction;
    case EXDEV:
      return 17;
    case ENOTEMPTY:
      return 16;
    case EROFS:
      return kWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EPIPE:
      return kWriteFault;
    case EIO:
      return kReadFault;
    case EAGAIN:
      return kLockViolation;
    default:
      return kAccessDenied;
  }
}

uint16_t ResolveExisting(std::string_view name, std::string& host) { return Resolve(name, false, host); }

uint16_t ResolveForCreate(std::string_view name, std::string& host) {
  std::string h;
  uint16_t rc = Resolve(name, true, h);
  // With creation allowed, Resolve gives kFileNotFound only for an empty name. An existing name
  // succeeds here with its host spelling; whether it may be overwritten is for the caller to
  // decide.
  if (rc == kFileNotFound) rc = kPathNotFound;
  if (rc) return rc;
  // The folder of a new name must exist.
  size_t slash = h.find_last_of('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : h.substr(0, slash));
  if (!IsDirectory(dir)) return kPathNotFound;
  host = h;
  return kOk;
}

void SetDriveMap(std::string_view spec) { ParseDriveMap(spec); }

std::vector<std::string> UnreadDriveEntries() {
  // Called for its side effect: it loads the map, without which the list would still be empty.
  DriveRoots();
  return Drives().unread;
}

std::string DriveRoot(char letter) {
  auto it = DriveRoots().find(Upper(letter));
  return it == DriveRoots().end() ? std::string() : it->second;
}

// With C=/srv/bbs, the host folder /srv/bbs/Data reads "C:\DATA" and /srv/bbs itself "C:\". A
// folder outside all drives comes back as the plain host path.
std::string CurrentDirectory() {
  std::string cwd = HostCwd();
  char letter = DriveOf(cwd);
  if (!letter) return cwd;
  const std::string& root = DriveRoots().at(letter);
  // When the drive is the host's root, its one character is also the leading slash that the result
  // needs, so nothing is cut off.
  std::string rest = root == "/" ? cwd : cwd.substr(root.size());
  std::string out;
  out += letter;
  out += ":";
  if (rest.empty()) rest = "/";
  for (char c : rest) out += (c == '/') ? '\\' : Upper(c);
  return out;
}

bool WorkingFolderFits(std::size_t& length) {
  std::string cwd = HostCwd();
  // "." is HostCwd's sign of failure, as a real answer is an absolute path; it is reported as
  // length 0 and as not fitting.
  length = cwd == "." ? 0 : cwd.size();
  static_assert(kLongestWorkingFolder + 1 + 12 + 1 == PATH_MAX, "a separator, an 8.3 name and the end");
  return cwd != "." && cwd.size() <= kLongestWorkingFolder;
}

uint16_t ChangeDirectory(std::string_view name) {
  std::string host;
  // A missing last component is a missing folder here, so it is reported as a path error.
  if (uint16_t rc = ResolveExisting(name, host)) return rc == kFileNotFound ? kPathNotFound : rc;
  if (!IsDirectory(host)) return kPathNotFound;
  if (chdir(host.c_str()) != 0) return ErrnoToDos(errno);
  return kOk;
}

// The separator stays with the folder: "C:X" splits into "C:" and "X", "C:\X" into "C:\" and "X",
// so the drive-relative meaning survives the split.
void SplitName(std::string_view name, std::string& dir, std::string& file) {
  size_t cut = name.find_last_of("\\/:");
  if (cut == std::string_view::npos) {
    dir.clear();
    file = std::string(name);
  } else {
    dir = std::string(name.substr(0, cut + 1));
    file = std::string(name.substr(cut + 1));
  }
}

// Lengths count bytes, so a two-byte UTF-8 letter takes two of the eight places. Lower case
// passes, "README." passes with an empty extension, and "A.B.C" fails on its second dot.
bool IsValid83(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string_view::npos) return false;
  static const std::string_view kBad = " \"*+,/:;<=>?[\\]|";
  for (char c : name) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '.') continue;
    if (u < 0x20 || u == 0x7F || kBad.find(c) != std::string_view::npos) return false;
  }
  return true;
}

namespace {

// Expands one part of a pattern into `width` characters, '*' filling the rest with '?'.
std::string ExpandPattern(std::string_view part, size_t width) {
  std::string out;
  for (char c : part) {
    if (out.size() >= width) break;
    if (c == '*') {
      while (out.size() < width) out += '?';
      break;
    }
    out += Upper(c);
  }
  while (out.size() < width) out += ' ';
  return out;
}

std::string ExpandName(std::string_view part, size_t width) {
  std::string out = UpperText(part.substr(0, std::min(part.size(), width)));
  while (out.size() < width) out += ' ';
  return out;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  auto split = [](std::string_view s, std::string_view& base, std::string_view& ext) {
    size_t dot = s.find('.');
    base = s.substr(0, dot);
    ext = dot == std::string_view::npos ? std::string_view() : s.substr(dot + 1);
  };
  std::string_view pb, pe, nb, ne;
  split(pattern, pb, pe);
  split(name, nb, ne);
  std::string p = ExpandPattern(pb, 8) + ExpandPattern(pe, 3);
  std::string n = ExpandName(nb, 8) + ExpandName(ne, 3);
  for (size_t i = 0; i < p.size(); ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

// Lists a folder in name order as DOS would show it; finding nothing is kOk with an empty list. Of
// `attrMask` only kDirectory is looked at: without it folders are left out.
uint16_t FindFiles(std::string_view pattern, uint8_t attrMask, std::vector<DirEntry>& out,
                   std::vector<DirEntry>* sameName, std::vector<DirEntry>* unfit) {
  out.clear();
  if (sameName != nullptr) sameName->clear();
  if (unfit != nullptr) unfit->clear();
  std::string dirPart, filePart;
  SplitName(pattern, dirPart, filePart);
  if (filePart.empty()) filePart = "*.*";
  std::string hostDir;
  // An empty folder part means the current directory; ResolveExisting would refuse the empty name.
  if (dirPart.empty()) {
    hostDir = HostCwd();
  } else {
    uint16_t rc = ResolveExisting(dirPart, hostDir);
    if (rc) return rc == kFileNotFound ? kPathNotFound : rc;
    if (!IsDirectory(hostDir)) return kPathNotFound;
  }
  DIR* d = opendir(hostDir.c_str());
  if (d == nullptr) return ErrnoToDos(errno) == kFileNotFound ? kPathNotFound : ErrnoToDos(errno);
  while (dirent* e = readdir(d)) {
    std::string shown = UpperText(e->d_name);
    // The 8.3 test also removes "." and "..", along with host names DOS could not spell.
    if (!IsValid83(shown) || !WildcardMatch(filePart, shown)) continue;
    std::string full = Join(hostDir, e->d_name);
    struct stat st {};
    // A link that leads nowhere, or an entry removed since it was read, is passed over.
    if (stat(full.c_str(), &st) != 0) continue;
    DirEntry entry;
    if (S_ISDIR(st.st_mode)) {
      if (!(attrMask & kDirectory)) continue;
      entry.attr = kDirectory;
    } else if (S_ISREG(st.st_mode)) {
      entry.attr = kArchive;
      if (WriteProtected(full, st)) entry.attr |= kReadOnly;
    } else {
      if (unfit != nullptr) {
        entry.name = shown;
        entry.hostPath = full;
        unfit->push_back(std::move(entry));
      }
      continue;
    }
    entry.name = shown;
    entry.hostPath = full;
    entry.size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    PackDosTime(st.st_mtime, entry.time, entry.date);
    out.push_back(std::move(entry));
  }
  closedir(d);
  auto byName = [](const DirEntry& a, const DirEntry& b) {
    // The host path decides between equal DOS names, so the entry kept below is the one LookUp
    // would take for that name.
    return a.name != b.name ? a.name < b.name : a.hostPath < b.hostPath;
  };
  std::sort(out.begin(), out.end(), byName);
  if (unfit != nullptr) std::sort(unfit->begin(), unfit->end(), byName);
  // Two host spellings of one DOS name: DOS can show only one.
  auto sameDosName = [](const DirEntry& a, const DirEntry& b) { return a.name == b.name; };
  if (sameName != nullptr) {
    // Must run before the duplicates are erased. Three spellings of one name leave one entry in
    // `out` and put the other two here.
    for (size_t i = 1; i < out.size(); ++i)
      if (sameDosName(out[i - 1], out[i])) sameName->push_back(out[i]);
  }
  out.erase(std::unique(out.begin(), out.end(), sameDosName), out.end());
  return kOk;
}

// Only the low three bits of `mode` choose the access; the whole byte is stored with the handle.
// `handle` stays 0 on every failure.
uint16_t Open(std::string_view name, uint8_t mode, int& handle, Links links) {
  handle = 0;
  int flags;
  switch (mode & 0x07) {
    case 0:
      flags = O_RDONLY;
      break;
    case 1:
      flags = O_WRONLY;
      break;
    case 2:
      flags = O_RDWR;
      break;
    default:
      return kInvalidAccess;
  }
  std::string host;
  if (uint16_t rc = ResolveExisting(name, host)) return rc;
  struct stat st {};
  // Refused before opening: opening a pipe or a device could block or act (RefusedEntry).
  if (lstat(host.c_str(), &st) != 0) return ErrnoToDos(errno);
  // `st` comes from lstat, so a link fails the test as not being a regular file. O_NOFOLLOW covers
  // a link put there between the test and the open.
  if (links == Links::kRefuse) {
    if (!S_ISREG(st.st_mode)) return kAccessDenied;
    flags |= O_NOFOLLOW;
  } else if (!FollowedEntry(host, st)) {
    return kAccessDenied;
  }
  if (S_ISDIR(st.st_mode)) return kAccessDenied;
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  if ((mode & 0x07) != 0 && WriteProtected(host, st)) return kAccessDenied;
  // If the name has become a pipe since the check, O_NONBLOCK keeps the open from waiting for its
  // other end.
  int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
  // O_NOFOLLOW reports a link as ELOOP, which ErrnoToDos would turn into a path error.
  if (fd < 0) return errno == ELOOP ? kAccessDenied : ErrnoToDos(errno);
  // What was opened is what was checked, and a regular file: reads and writes block again.
  struct stat opened {};
  if (fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_ino != st.st_ino || opened.st_dev != st.st_dev ||
      fcntl(fd, F_SETFL, flags & ~(O_NONBLOCK | O_NOFOLLOW)) != 0) {
    ::close(fd);
    return kAccessDenied;
  }
  return Adopt(fd, mode, handle);
}

uint16_t Create(std::string_view name, int& handle) {
  handle = 0;
  std::string host;
  if (uint16_t rc = ResolveForCreate(name, host)) return rc;
  struct stat st {};
  // Checked first because O_TRUNC empties an existing file during the open itself. A missing file
  // is no error here.
  if (stat(host.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || WriteProtected(host, st)) return kAccessDenied;
  }
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoToDos(errno);
  return Adopt(fd, 2, handle);
}

uint16_t CreateNew(std::string_view name, int& handle) {
  handle = 0;
  std::string host;
  // O_EXCL sees only the exact spelling: with "kade.ctl" on disk it would let KADE.CTL appear
  // beside it. This case-blind lookup reports the existing file instead.
  if (ResolveExisting(name, host) == kOk) return kFileExists;
  if (uint16_t rc = ResolveForCreate(name, host)) return rc;
  // O_EXCL with O_CREAT never follows a link at the name: it fails as "exists".
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? kFileExists : ErrnoToDos(errno);
  return Adopt(fd, 2, handle);
}

// Opens the file or creates it, and never truncates it. Creating exclusively first shows whether
// this call made the file, and only then is its mode widened for other users.
uint16_t OpenLockFile(std::string_view name, int& handle) {
  handle = 0;
  std::string host;
  if (uint16_t rc = ResolveForCreate(name, host)) return rc;
  int fd = ::open(host.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  bool created = fd >= 0;
  // A link at the name fails the first open as existing and this one with ELOOP, so it is never
  // followed.
  if (!created && errno == EEXIST) fd = ::open(host.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? kAccessDenied : ErrnoToDos(errno);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return kAccessDenied;
  }
  if (created) {
    [[maybe_unused]] int rc = fchmod(fd, 0666);  // past the umask
  }
  return Adopt(fd, 2, handle);
}

// Tells whether the name still leads to the file behind the handle, for example after a
// replacement. Inode numbers are unique only within one file system, so the device is compared
// too. With kFollow a link's target is compared, otherwise the link itself.
bool IsSameFile(std::string_view name, int handle, Links links) {
  std::string host;
  if (ResolveExisting(name, host) != kOk) return false;
  struct stat named {
  }, open{};
  const int got = links == Links::kFollow ? stat(host.c_str(), &named) : lstat(host.c_str(), &named);
  return got == 0 && fstat(handle, &open) == 0 && named.st_ino == open.st_ino && named.st_dev == open.st_dev;
}

bool SameFile(int a, int b) {
  struct stat first {
  }, second{};
  return fstat(a, &first) == 0 && fstat(b, &second) == 0 && first.st_ino == second.st_ino &&
         first.st_dev == second.st_dev;
}

// Counts hard links. 0 stands both for a failed query and for an open file whose last name is
// gone.
uint32_t NameCount(int handle) {
  struct stat st {};
  return fstat(handle, &st) == 0 ? static_cast<uint32_t>(st.st_nlink) : 0;
}

void KeepOwnerAndMode(int handle, std::string_view like) {
  std::string host;
  struct stat st {};
  if (ResolveExisting(like, host) != kOk || stat(host.c_str(), &st) != 0) return;
  // The owner first: changing it may clear the set-id bits, which the mode then restores.
  [[maybe_unused]] int rc = fchown(handle, st.st_uid, st.st_gid);
  // Giving a file to another owner needs privileges, so the group alone is tried next; -1 leaves
  // the owner as it is. Failures are ignored throughout.
  if (rc != 0) rc = fchown(handle, static_cast<uid_t>(-1), st.st_gid);
  rc = fchmod(handle, st.st_mode & 07777);
}

uint16_t Close(int handle) {
  {
    std::lock_guard<std::mutex> lock(g_modesMutex);
    // The entry goes before the descriptor is closed: once closed, the number may be handed to
    // another thread's open, and erasing afterwards would remove that new entry. A second Close
    // finds nothing and is refused.
    if (Modes().erase(handle) == 0) return kInvalidHandle;
  }
  if (::close(handle) != 0) return ErrnoToDos(errno);
  return kOk;
}

uint8_t HandleMode(int handle) {
  std::lock_guard<std::mutex> lock(g_modesMutex);
  auto it = Modes().find(handle);
  // An unknown handle gives the same 0 as one opened for reading, so callers that must tell them
  // apart ask KnownHandle first.
  return it == Modes().end() ? 0 : it->second;
}

namespace {

// Reads count bytes through readSome(to, bytes, done) (one read call of the host), to the end
// of the file at most, as DOS reads: a short read is no error.
template <typename ReadSome>
uint16_t ReadFully(int handle, void* buffer, uint32_t count, uint32_t& moved, ReadSome readSome) {
  // `moved` also counts what was read before an error.
  moved = 0;
  if (!KnownHandle(handle)) return kInvalidHandle;
  if ((HandleMode(handle) & 0x07) == 1) return kAccessDenied;
  auto* p = static_cast<char*>(buffer);
  while (moved < count) {
    ssize_t n = readSome(p + moved, count - moved, moved);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno == EIO ? kReadFault : ErrnoToDos(errno);
    }
    // The end of the file is kOk with `moved` below `count`; callers that need the full amount
    // must compare the two.
    if (n == 0) break;
    moved += static_cast<uint32_t>(n);
  }
  return kOk;
}

}  // namespace

uint16_t Read(int handle, void* buffer, uint32_t count, uint32_t& moved) {
  return ReadFully(handle, buffer, count, moved,
                   [handle](char* to, uint32_t bytes, uint32_t) { return ::read(handle, to, bytes); });
}

// Repeats until everything is written. A count of zero changes nothing, unlike the DOS write call,
// which then cuts the file; Truncate does that here.
uint16_t Write(int handle, const void* buffer, uint32_t count, uint32_t& moved) {
  moved = 0;
  if (!KnownHandle(handle)) return kInvalidHandle;
  if ((HandleMode(handle) & 0x07) == 0) return kAccessDenied;
  const auto* p = static_cast<const char*>(buffer);
  while (moved < count) {
    ssize_t n = ::write(handle, p + moved, count - moved);
    if (n < 0) {
      if (errno == EINTR) continue;
      // ErrnoToDos would call EIO a read fault, so it is handled before.
      return errno == EIO ? kWriteFault : ErrnoToDos(errno);
    }
    // No progress and no error would otherwise repeat forever.
    if (n == 0) return kWriteFault;
    moved += static_cast<uint32_t>(n);
  }
  return kOk;
}

uint16_t Seek(int handle, int64_t offset, int whence, uint32_t& newPosition) {
  if (!KnownHandle(handle)) return kInvalidHandle;
  // Anything but the first two constants counts from the end. A target before the start of the
  // file fails as kInvalidFunction, through EINVAL.
  int w = whence == kFromStart ? SEEK_SET : whence == kFromCurrent ? SEEK_CUR : SEEK_END;
  off_t r = lseek(handle, static_cast<off_t>(offset), w);
  if (r < 0) return ErrnoToDos(errno);
  newPosition = r > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(r);
  return kOk;
}

// Leaves the file position behind the bytes read; PeekAt reads the same bytes without moving it.
uint16_t ReadAt(int handle, uint32_t position, void* buffer, uint32_t count, uint32_t& moved) {
  moved = 0;
  uint32_t pos;
  if (uint16_t rc = Seek(handle, position, kFromStart, pos)) return rc;
  return Read(handle, buffer, count, moved);
}

uint16_t PeekAt(int handle, uint32_t position, void* buffer, uint32_t count, uint32_t& moved) {
  return ReadFully(handle, buffer, count, moved, [handle, position](char* to, uint32_t bytes, uint32_t done) {
    // The position is widened before `done` is added, so a read that crosses 4 GiB does not wrap
    // around to the start of the file.
    return ::pread(handle, to, bytes, static_cast<off_t>(position) + done);
  });
}

uint16_t WriteAt(int handle, uint32_t position, const void* buffer, uint32_t count, uint32_t& moved) {
  moved = 0;
  uint32_t pos;
  if (uint16_t rc = Seek(handle, position, kFromStart, pos)) return rc;
  return Write(handle, buffer, count, moved);
}

uint16_t FileSize(int handle, uint32_t& size) {
  size = 0;
  if (!KnownHandle(handle)) return kInvalidHandle;
  struct stat st {};
  if (fstat(handle, &st) != 0) return ErrnoToDos(errno);
  size = st.st_size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
  return kOk;
}

// Also lengthens a file, with zero bytes. ftruncate leaves the file position alone, so the Seek
// puts it at the new end.
uint16_t Truncate(int handle, uint32_t position) {
  if (!KnownHandle(handle)) return kInvalidHandle;
  if ((HandleMode(handle) & 0x07) == 0) return kAccessDenied;
  if (ftruncate(handle, static_cast<off_t>(position)) != 0) return ErrnoToDos(errno);
  uint32_t pos;
  return Seek(handle, position, kFromStart, pos);
}

uint16_t Commit(int handle) {
  if (!KnownHandle(handle)) return kInvalidHandle;
  // EINVAL means the descriptor cannot be synced and EROFS that its file system is read-only; both
  // count as done.
  if (fsync(handle) != 0 && errno != EINVAL && errno != EROFS) return ErrnoToDos(errno);
  return kOk;
}

void StartCommit(int handle, uint32_t position, uint32_t count) {
  // Only starts the writing and does not wait, so the data is certain to be on disk only after
  // Commit. A count of zero means up to the end of the file.
  if (KnownHandle(handle)) sync_file_range(handle, position, count, SYNC_FILE_RANGE_WRITE);
}

// The copy has its own table entry and needs its own Close, but shares the file position and the
// locks with the original.
uint16_t Duplicate(int handle, int& copy) {
  copy = 0;
  if (!KnownHandle(handle)) return kInvalidHandle;
  int fd = fcntl(handle, F_DUPFD_CLOEXEC, 3);
  if (fd < 0) return ErrnoToDos(errno);
  RememberMode(fd, HandleMode(handle));
  copy = fd;
  return kOk;
}

uint16_t LockRegion(int handle, uint32_t offset, uint32_t length) { return Lock(handle, offset, length, F_WRLCK); }

uint16_t UnlockRegion(int handle, uint32_t offset, uint32_t length) { return Lock(handle, offset, length, F_UNLCK); }

bool RegionLocked(int handle, uint32_t offset, uint32_t length) {
  if (!KnownHandle(handle) || length == 0) return false;
  struct flock fl {};
  // Asks whether a write lock could be set, since that conflicts with read locks as well; the host
  // answers F_UNLCK when it could. Locks held through this handle or its duplicates do not count,
  // and a failed query reads as not locked.
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = static_cast<off_t>(offset);
  fl.l_len = static_cast<off_t>(length);
  fl.l_pid = 0;
  return fcntl(handle, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

uint16_t Erase(std::string_view name) {
  std::string host;
  if (uint16_t rc = ResolveExisting(name, host)) return rc;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return ErrnoToDos(errno);
  // The host would let a read-only file go, as deleting depends on the folder's permissions; DOS
  // refuses, and so does this. For a link the target is checked, but the link is what unlink
  // removes.
  if (S_ISDIR(st.st_mode) || WriteProtected(host, st)) return kAccessDenied;
  if (unlink(host.c_str()) != 0) return ErrnoToDos(errno);
  return kOk;
}

namespace {

uint16_t RenameImpl(std::string_view from, std::string_view to, bool replace) {
  std::string src, dst;
  if (uint16_t rc = ResolveExisting(from, src)) return rc;
  // The target is matched case-blind, so a rename to KADE.CTL clashes with an existing "kade.ctl"
  // and, when replacing, takes over that spelling.
  if (uint16_t rc = ResolveForCreate(to, dst)) return rc;
  struct stat st {};
  if (stat(dst.c_str(), &st) == 0) {
    if (!replace || S_ISDIR(st.st_mode)) {
      // The same file under another spelling of its name is not a clash.
      struct stat ss {};
      if (!(stat(src.c_str(), &ss) == 0 && ss.st_ino == st.st_ino && ss.st_dev == st.st_dev)) return kAccessDenied;
    }
  }
  if (std::rename(src.c_str(), dst.c_str()) != 0) return ErrnoToDos(errno);
  return kOk;
}

}  // namespace

uint16_t Rename(std::string_view from, std::string_view to) { return RenameImpl(from, to, false); }

// rename() swaps the name in one step, so a reader finds either the old file or the new one under
// `to`.
uint16_t ReplaceFile(std::string_view from, std::string_view to) { return RenameImpl(from, to, true); }

uint16_t GetAttributes(std::string_view name, uint8_t& attr) {
  attr = 0;
  std::string host;
  if (uint16_t rc = ResolveExisting(name, host)) return rc;
  struct stat st {};
  if (stat(host.c_str(), &st) != 0) return ErrnoToDos(errno);
  if (S_ISDIR(st.st_mode)) {
    attr = kDirectory;
  } else {
    // The host keeps no archive bit, so it is set for everything that is not a folder.
    attr = kArchive;
    if (WriteProtected(host, st)) attr |= kReadOnly;
  }
  return kOk;
}

EntryKind KindOf(std::string_view name) {
  std::string host;
  struct stat st {};
  // lstat reports a link as kLink whatever it leads to. kNone also covers names that could not be
  // looked up.
  if (ResolveExisting(name, host) != kOk || lstat(host.c_str(), &st) != 0) return EntryKind::kNone;
  if (S_ISLNK(st.st_mode)) return EntryKind::kLink;
  if (S_ISREG(st.st_mode)) return EntryKind::kFile;
  if (S_ISDIR(st.st_mode)) return EntryKind::kDirectory;
  return EntryKind::kOther;
}

uint16_t MakeDirectory(std::string_view name) {
  std::string host;
  if (uint16_t rc = ResolveForCreate(name, host)) return rc;
  // An existing name fails with EEXIST, which the caller sees as kAccessDenied.
  if (mkdir(host.c_str(), 0777) != 0) return ErrnoToDos(errno);
  return kOk;
}

bool DirectoryExists(std::string_view name) {
  std::string host;
  return ResolveExisting(name, host) == kOk && IsDirectory(host);
}

// Seconds and hundredths come from one reading of the clock, so they cannot fall on different
// sides of a full second; 987654 microseconds give 98.
DateTime Now() {
  struct timeval tv {};
  gettimeofday(&tv, nullptr);
  struct tm tm {};
  time_t t = tv.tv_sec;
  localtime_r(&t, &tm);
  DateTime dt;
  dt.year = static_cast<uint16_t>(tm.tm_year + 1900);
  dt.month = static_cast<uint8_t>(tm.tm_mon + 1);
  dt.day = static_cast<uint8_t>(tm.tm_mday);
  dt.dayOfWeek = static_cast<uint8_t>(tm.tm_wday);
  dt.hour = static_cast<uint8_t>(tm.tm_hour);
  dt.minute = static_cast<uint8_t>(tm.tm_min);
  dt.second = static_cast<uint8_t>(tm.tm_sec);
  dt.hundredths = static_cast<uint8_t>(tv.tv_usec / 10000);
  return dt;
}

std::string ProgramPath() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the length comes from its result.
  return std::string(buf, static_cast<size_t>(n));
}

std::string ProgramDirectory() {
  std::string p = ProgramPath();
  size_t slash = p.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : p.substr(0, slash + 1);
}

// "/usr/bin" leads to "/usr/share/kadedoor/". realpath removes the ".." and any links and fails
// when the folder is missing, which gives an empty result.
std::string DataDirectory(std::string_view programDir) {
  if (programDir.empty()) return {};
  std::string dir(programDir);
  if (dir.back() != '/') dir += '/';
  dir += "../share/kadedoor";
  char resolved[PATH_MAX];
  struct stat st;
  if (!realpath(dir.c_str(), resolved) || stat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) return {};
  return std::string(resolved) + "/";
}

std::string GetEnv(std::string_view name) {
  // A string_view need not end in a zero byte, which getenv requires, hence the copy. An unset
  // variable and an empty one look the same to the caller.
  const char* v = std::getenv(std::string(name).c_str());
  return v ? v : "";
}

}  // namespace kade::dos
