// Files under the game folder: case-insensitive path resolution, whole-file reads,
// replacing writes through a temporary file, folder listing and sequential writers.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace plat {

namespace {

std::mutex gFolderLock;

fs::path& folderSlot() {
    static fs::path folder = [] {
        std::error_code ec;
        fs::path cwd = fs::current_path(ec);
        return ec ? fs::path(".") : cwd;
    }();
    return folder;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

bool lessNoCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = static_cast<unsigned char>(lowerAscii(a[i]));
        const unsigned char y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y) return x < y;
    }
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;   // names that differ only in case keep a fixed order
}

// The real spelling of name inside folder: the exact name when it exists, else the
// first case-insensitive match in name order; nothing when there is none.
std::optional<std::string> findNoCase(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    if (fs::exists(folder / name, ec)) return name;
    std::optional<std::string> best;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string entry = it->path().filename().string();
        if (equalsNoCase(entry, name) && (!best || entry < *best)) best = std::move(entry);
    }
    return best;
}

// '*' any run of characters, '?' one character; letters compared without case.
bool matchPattern(std::string_view pattern, std::string_view name) {
    size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || lowerAscii(pattern[p]) == lowerAscii(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (starP != std::string_view::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

bool writeAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// False, with what the system says of the error in `why` when given, for a caller that tells
// the person ("Read-only file system").
bool failedWith(int error, std::string* why) {
    if (why != nullptr) *why = std::strerror(error);
    return false;
}

} // namespace

void setGameFolder(const fs::path& folder) {
    std::lock_guard<std::mutex> hold(gFolderLock);
    std::error_code ec;
    fs::path absolute = fs::absolute(folder, ec);
    folderSlot() = ec ? folder : absolute.lexically_normal();
}

fs::path gameFolder() {
    std::lock_guard<std::mutex> hold(gFolderLock);
    return folderSlot();
}

std::optional<fs::path> resolvePath(std::string_view gamePath) {
    if (gamePath.empty()) return std::nullopt;
    std::string text(gamePath);
    std::replace(text.begin(), text.end(), '\\', '/');
    if (text.find('\0') != std::string::npos) return std::nullopt;
    if (text.front() == '/') return fs::path(text);

    // Walk the names one by one: ".." steps back inside the game folder only, each
    // existing name takes its real spelling, and once a name does not exist the rest
    // keep theirs.
    const fs::path base = gameFolder();
    std::vector<std::string> names;
    bool existing = true;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('/', start);
        if (end == std::string::npos) end = text.size();
        std::string name = text.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") {
            if (names.empty()) return std::nullopt;
            names.pop_back();
            // The folder stepped back into exists: matching can resume from there.
            fs::path folder = base;
            for (const std::string& n : names) folder /= n;
            std::error_code ec;
            existing = fs::is_directory(folder, ec);
            continue;
        }
        if (existing) {
            fs::path folder = base;
            for (const std::string& n : names) folder /= n;
            if (std::optional<std::string> real = findNoCase(folder, name)) {
                name = std::move(*real);
            } else {
                existing = false;
            }
        }
        names.push_back(std::move(name));
    }
    fs::path result = base;
    for (const std::string& n : names) result /= n;
    return result;
}

bool isPlainFileName(std::string_view name, size_t maxLength) {
    if (name.empty() || name.size() > maxLength) return false;
    if (name == "." || name == "..") return false;
    for (const char c : name) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == '/' || c == '\\') return false;
    }
    return true;
}

bool fileExists(std::string_view gamePath) {
    const std::optional<fs::path> path = resolvePath(gamePath);
    struct stat st{};
    return path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<uint64_t> fileSize(std::string_view gamePath) {
    const std::optional<fs::path> path = resolvePath(gamePath);
    struct stat st{};
    if (!path || ::stat(path->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<uint64_t>(st.st_size);
}

std::optional<std::vector<uint8_t>> readFile(std::string_view gamePath, uint64_t maxSize) {
    const std::optional<fs::path> path = resolvePath(gamePath);
    if (!path) return std::nullopt;
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<uint8_t>> result;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= maxSize) {
        std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
        size_t done = 0;
        bool ok = true;
        while (done < data.size()) {
            const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ok = false;   // the file shrank or could not be read
                break;
            }
            done += static_cast<size_t>(got);
        }
        if (ok) result = std::move(data);
    }
    ::close(fd);
    return result;
}

bool writeFileReplacing(std::string_view gamePath, const ConstBuffer* buffers, size_t count, std::string* why) {
    const auto fail = [why](int error) { return failedWith(error, why); };
    const std::optional<fs::path> target = resolvePath(gamePath);
    if (!target || (count > 0 && buffers == nullptr)) return fail(EINVAL);

    // A temporary of this writer's own, named by the machine, the process and a count: two
    // programs (or threads) replacing one file at the same moment never write through the same one.
    static std::atomic<uint32_t> serial{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        temp = (target->parent_path() /
                replacingTemporaryName(target->filename().string(), int(::getpid()), serial.fetch_add(1)))
                   .string();
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return fail(errno);
    }
    if (fd < 0) return fail(EEXIST);

    int error = 0;
    for (size_t i = 0; error == 0 && i < count; ++i) {
        errno = 0;
        if (buffers[i].data != nullptr && buffers[i].size > 0 && !writeAll(fd, buffers[i].data, buffers[i].size))
            error = errno != 0 ? errno : EIO;
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target->c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return fail(error);
    }
    // Make the rename itself durable; a folder that cannot be synced does not undo the write.
    const int folder = ::open(target->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

namespace {

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr size_t kMachineDigits = 16;

std::string firstLineOf(const char* path) {
    std::string line;
    if (FILE* f = std::fopen(path, "re")) {
        char buffer[128];
        if (std::fgets(buffer, sizeof buffer, f)) line = buffer;
        std::fclose(f);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return line;
}

uint64_t fnv1a(std::string_view text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::string hex16(uint64_t value) {
    char text[kMachineDigits + 1];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The system whose processes this one sees, as a process number means them: the kernel's boot
// and the process numbering (the namespace: containers on one machine each have their own).
// Unknown where the system does not say (no /proc): then no temporary is taken for this
// machine's, and this process names its own by a number nobody else uses.
const std::optional<std::string>& machineMark() {
    static const std::optional<std::string> mark = []() -> std::optional<std::string> {
        const std::string boot = firstLineOf("/proc/sys/kernel/random/boot_id");
        char numbering[128] = {};
        const ssize_t got = ::readlink("/proc/self/ns/pid", numbering, sizeof numbering - 1);
        if (boot.empty() || got <= 0) return std::nullopt;
        return hex16(fnv1a(boot + "/" + std::string(numbering, size_t(got))));
    }();
    return mark;
}

const std::string& writerMark() {
    static const std::string mark = machineMark().value_or(
        hex16(fnv1a("unknown machine " + std::to_string(::getpid()) + " " +
                    std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()))));
    return mark;
}

// A number as writeFileReplacing writes it: decimal digits, no leading zero, at most `most`.
std::optional<uint64_t> plainNumber(std::string_view text, uint64_t most) {
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + uint64_t(c - '0');
    }
    if (value > most) return std::nullopt;
    return value;
}

// The process of this machine that made a temporary of writeFileReplacing, from its name;
// 0 for a name of any other form, or one made on another machine (or where it was made is
// not known).
pid_t thisMachinesWriter(std::string_view name) {
    const std::optional<std::string>& machine = machineMark();
    if (!machine) return 0;
    const size_t at = name.rfind(kTemporaryMark);
    if (at == std::string_view::npos || at == 0) return 0;
    std::string_view rest = name.substr(at + kTemporaryMark.size());
    if (rest.size() <= kMachineDigits || rest.substr(0, kMachineDigits) != *machine || rest[kMachineDigits] != '-')
        return 0;
    rest.remove_prefix(kMachineDigits + 1);
    const size_t dash = rest.find('-');
    if (dash == std::string_view::npos) return 0;
    const std::optional<uint64_t> pid = plainNumber(rest.substr(0, dash), uint64_t(INT32_MAX));
    const std::optional<uint64_t> serial = plainNumber(rest.substr(dash + 1), uint64_t(UINT32_MAX));
    if (!pid || *pid == 0 || !serial) return 0;
    return static_cast<pid_t>(*pid);
}

} // namespace

std::string replacingTemporaryName(std::string_view fileName, int pid, uint32_t serial) {
    std::string name(fileName);
    name += kTemporaryMark;
    name += writerMark();
    name += '-';
    name += std::to_string(pid);
    name += '-';
    name += std::to_string(serial);
    return name;
}

void removeDeadWritersTemporaries(std::string_view gameFolderPath) {
    const std::optional<fs::path> folder = resolvePath(gameFolderPath);
    if (!folder) return;
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        const pid_t writer = thisMachinesWriter(it->path().filename().string());
        // A process of another user that runs answers "not permitted": its file stays too.
        if (writer <= 0 || ::kill(writer, 0) == 0 || errno != ESRCH) continue;
        std::error_code kind;
        if (it->symlink_status(kind).type() == fs::file_type::regular) ::unlink(it->path().c_str());
    }
}

bool makeFolder(std::string_view gamePath) {
    const std::optional<fs::path> path = resolvePath(gamePath);
    if (!path) return false;
    std::error_code ec;
    fs::create_directories(*path, ec);
    return fs::is_directory(*path, ec);
}

bool folderTakesFiles(std::string_view gamePath, std::string* why) {
    const auto fail = [why](int error) { return failedWith(error, why); };
    const std::optional<fs::path> resolved = resolvePath(gamePath);
    if (!resolved) return fail(EINVAL);
    // The folder by its own name ("Savegame/" names "Savegame").
    const fs::path path = resolved->has_filename() ? *resolved : resolved->parent_path();
    std::error_code ec;
    fs::create_directories(path, ec);
    // A file in the folder's place is no folder, whatever the making said of it.
    if (std::error_code kind; fs::exists(path, kind) && !fs::is_directory(path, kind)) return fail(ENOTDIR);
    if (ec) return fail(ec.value());
    static std::atomic<uint32_t> serial{0};
    const fs::path probe =
        path / (".probe" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1)));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errno);
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

std::vector<std::string> listFolder(std::string_view gameFolderPath, std::string_view pattern, bool includeFolders) {
    std::vector<std::string> names;
    const std::optional<fs::path> folder = resolvePath(gameFolderPath.empty() ? std::string_view(".") : gameFolderPath);
    if (!folder) return names;
    // "*.*" names every entry, dotted or not, as the game's folder searches expect.
    const bool everything = pattern == "*.*" || pattern == "*";
    std::error_code ec;
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (!everything && !matchPattern(pattern, name)) continue;
        std::error_code kindError;
        const fs::file_status status = it->status(kindError);   // follows links
        if (kindError) continue;
        if (fs::is_regular_file(status) || (includeFolders && fs::is_directory(status)))
            names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end(), lessNoCase);
    return names;
}

WriteFile::~WriteFile() { close(); }

WriteFile::WriteFile(WriteFile&& other) noexcept : fd_(other.fd_), error_(other.error_) { other.fd_ = -1; }

WriteFile& WriteFile::operator=(WriteFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        error_ = other.error_;
        other.fd_ = -1;
    }
    return *this;
}

bool WriteFile::open(std::string_view gamePath, bool append) {
    close();
    error_ = 0;
    const std::optional<fs::path> path = resolvePath(gamePath);
    if (!path) {
        error_ = EINVAL;
        return false;
    }
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    fd_ = ::open(path->c_str(), flags, 0666);
    if (fd_ < 0) error_ = errno;
    return fd_ >= 0;
}

bool WriteFile::write(const void* data, size_t size) {
    if (fd_ < 0) return false;
    if (size == 0) return true;
    if (data == nullptr) return false;
    errno = 0;
    if (writeAll(fd_, data, size)) return true;
    error_ = errno != 0 ? errno : EIO;
    return false;
}

std::string WriteFile::errorText() const {
    if (error_ == 0) return std::string();
    return std::strerror(error_);
}

void WriteFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

FileHold::~FileHold() { release(); }

FileHold::FileHold(FileHold&& other) noexcept : fd_(other.fd_), error_(other.error_) { other.fd_ = -1; }

FileHold& FileHold::operator=(FileHold&& other) noexcept {
    if (this != &other) {
        release();
        fd_ = other.fd_;
        error_ = other.error_;
        other.fd_ = -1;
    }
    return *this;
}

bool FileHold::take(std::string_view gamePath) {
    release();
    error_ = 0;
    const std::optional<fs::path> path = resolvePath(gamePath);
    if (!path) {
        error_ = EINVAL;
        return false;
    }
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error_ = errno;
        return false;
    }
    // The claim is the lock of the open file, which ends with its last descriptor.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error_ = errno;
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void FileHold::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FileHold::heldElsewhere() const { return error_ == EWOULDBLOCK; }

std::string FileHold::errorText() const { return error_ == 0 ? std::string() : std::strerror(error_); }

FolderMark::~FolderMark() { release(); }

bool FolderMark::take(std::string_view gamePath) {
    release();
    const std::optional<fs::path> path = resolvePath(gamePath);
    if (!path) return false;
    const int fd = ::open(path->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // A shared lock of the folder's first byte that belongs to this open folder alone (an open
    // file description lock): every copy holds one at once, and each can ask whether another
    // is held without taking or changing its own.
    struct flock mark{};
    mark.l_type = F_RDLCK;
    mark.l_whence = SEEK_SET;
    mark.l_len = 1;
    if (::fcntl(fd, F_OFD_SETLK, &mark) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

void FolderMark::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool FolderMark::othersHold() const {
    if (fd_ < 0) return false;
    // Another holder's shared lock is all that stands against an exclusive one here: this
    // folder's own lock never does.
    struct flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_len = 1;
    return ::fcntl(fd_, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

} // namespace plat
