// The settings files on Linux: plain POSIX file calls, the replacement
// through a flushed temporary file renamed over the old one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "settings/settings_text.h"

namespace vandrel {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// Closes the descriptor and removes the temporary file unless it was renamed.
class TempFile {
  public:
    TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~TempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!renamed_) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }
    void Close() {
        const int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) ThrowErrno("cannot close", path_);
    }
    void Renamed() { renamed_ = true; }

  private:
    std::string path_;
    int fd_;
    bool renamed_ = false;
};

// The file a write to `path` must replace: the target of a symbolic link.
std::string ReplacedFile(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            std::string target = resolved;
            std::free(resolved);
            return target;
        }
    }
    return path;
}

TempFile CreateTempBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            target + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return TempFile(name, fd);
        if (errno != EEXIST) ThrowErrno("cannot create", name);
    }
    throw std::runtime_error("cannot create a temporary file beside " + target);
}

void WriteAll(const TempFile& file, const std::string& content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(file.fd(), data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("cannot write", file.path());
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

bool FileMissing(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

std::string ReadFileText(const std::string& path) {
    // Non-blocking open, so a FIFO named as the store cannot stall the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) ThrowErrno("cannot open", path);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) ThrowErrno("cannot stat", path);
    if (!S_ISREG(st.st_mode)) throw std::runtime_error("not a regular file: " + path);
    if (st.st_size > kMaxSettingsFileBytes) throw std::runtime_error("too large: " + path);
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            ThrowErrno("cannot read", path);
        }
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > static_cast<size_t>(kMaxSettingsFileBytes))
            throw std::runtime_error("too large: " + path);
    }
    return text;
}

void WriteFileAtomically(const std::string& path, const std::string& content) {
    if (path.empty()) throw std::runtime_error("empty file path");
    const std::string target = ReplacedFile(path);
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) throw std::runtime_error("not a regular file: " + target);

    TempFile temp = CreateTempBeside(target);
    if (exists) ::fchmod(temp.fd(), st.st_mode & 07777);
    WriteAll(temp, content);
    if (::fsync(temp.fd()) != 0) ThrowErrno("cannot flush", temp.path());
    temp.Close();
    if (::rename(temp.path().c_str(), target.c_str()) != 0) ThrowErrno("cannot replace", target);
    // The directory is not flushed as well: a rename lost to a crash leaves
    // the previous file whole, and the second flush would double the time of
    // every save.
    temp.Renamed();
}

}  // namespace vandrel
