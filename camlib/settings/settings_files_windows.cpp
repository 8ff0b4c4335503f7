// The settings files on Windows, through the C runtime and std::filesystem:
// the replacement through a flushed temporary file renamed over the old one
// (the rename replaces an existing file there too).
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "settings/settings_text.h"

namespace vandrel {
namespace {

namespace fs = std::filesystem;

// Takes the code from errno, so call it before another runtime call can overwrite that value.
[[noreturn]] void ThrowErrno(const std::string& what, const std::string& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path);
}

// Closes its descriptor when it goes.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) _close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd() const { return fd_; }
    // Closes now; false when the close failed.
    bool Close() {
        // The member is cleared before the close, so the destructor does not close the same number
        // again, even when this close fails.
        const int fd = fd_;
        fd_ = -1;
        return _close(fd) == 0;
    }

  private:
    int fd_;
};

// The temporary file of a replacement; removed unless it was renamed.
class TempFile {
  public:
    TempFile(std::string path, int fd) : path_(std::move(path)), file_(fd) {}
    ~TempFile() {
        file_.Close();
        if (!renamed_) _unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int fd() const { return file_.fd(); }
    const std::string& path() const { return path_; }
    void Close() {
        if (!file_.Close()) ThrowErrno("cannot close", path_);
    }
    void Renamed() { renamed_ = true; }

  private:
    std::string path_;
    Descriptor file_;
    bool renamed_ = false;
};

// The file a write to `path` must replace: the target of a symbolic link.
std::string ReplacedFile(const std::string& path) {
    std::error_code ec;
    // A path whose status cannot be read does not count as a link and is returned unchanged, so a
    // new file keeps its given name.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        // Resolving fails for a link whose target is gone; the link's own path is then used, and
        // the rename replaces the link itself.
        const fs::path target = fs::canonical(path, ec);
        if (!ec) return target.string();
    }
    return path;
}

// The temporary file sits in the target's directory, which keeps the later rename within one
// volume. The process id separates processes and the atomic counter separates threads: for
// "cam.ini" in process 1234 the first name is "cam.ini.tmp1234.0". A name left over from earlier
// gives EEXIST and the next number is tried, up to 100 times; another error throws at once.
TempFile CreateTempBeside(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name =
            target + ".tmp" + std::to_string(_getpid()) + "." + std::to_string(counter++);
        // Exclusive creation makes an existing file an error instead of overwriting it. Binary
        // mode stops the runtime from turning each line feed into two bytes.
        const int fd =
            _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
        // The class cannot be copied; this return builds the object directly in the caller, so the
        // descriptor has one owner.
        if (fd >= 0) return TempFile(name, fd);
        if (errno != EEXIST) ThrowErrno("cannot create", name);
    }
    throw std::runtime_error("cannot create a temporary file beside " + target);
}

void WriteAll(const TempFile& file, const std::string& content) {
    const char* data = content.data();
    size_t left = content.size();
    while (left > 0) {
        // _write reports its count as an int, so a piece is capped at 1 GiB to keep that count
        // positive. A short write is handled by advancing by what was really written.
        const unsigned chunk = left > (1u << 30) ? (1u << 30) : static_cast<unsigned>(left);
        const int n = _write(file.fd(), data, chunk);
        if (n < 0) ThrowErrno("cannot write", file.path());
        data += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace

bool FileMissing(const std::string& path) {
    std::error_code ec;
    // The link itself is examined, so a dangling link counts as present. An error other than
    // absence, such as denied access, also gives false.
    return fs::symlink_status(path, ec).type() == fs::file_type::not_found;
}

std::string ReadFileText(const std::string& path) {
    Descriptor file(_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT));
    if (file.fd() < 0) ThrowErrno("cannot open", path);
    struct _stat64 st {};
    if (_fstat64(file.fd(), &st) != 0) ThrowErrno("cannot stat", path);
    if ((st.st_mode & _S_IFMT) != _S_IFREG) throw std::runtime_error("not a regular file: " + path);
    if (st.st_size > kMaxSettingsFileBytes) throw std::runtime_error("too large: " + path);
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const int n = _read(file.fd(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) ThrowErrno("cannot read", path);
        text.append(buffer, static_cast<size_t>(n));
        // Checked again while reading, because the file may have grown since its size was taken.
        if (text.size() > static_cast<size_t>(kMaxSettingsFileBytes))
            throw std::runtime_error("too large: " + path);
    }
    return text;
}

// The old file stays untouched until the rename, so a failed write, flush or close cannot leave it
// half written.
void WriteFileAtomically(const std::string& path, const std::string& content) {
    if (path.empty()) throw std::runtime_error("empty file path");
    const std::string target = ReplacedFile(path);
    std::error_code ec;
    const fs::file_status status = fs::status(target, ec);
    // A target that does not exist yet passes this test; a directory or device is refused before a
    // temporary file is made.
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw std::runtime_error("not a regular file: " + target);

    TempFile temp = CreateTempBeside(target);
    WriteAll(temp, content);
    // The data must reach the disk before the rename, or a crash could leave the final name on
    // incomplete content.
    if (_commit(temp.fd()) != 0) ThrowErrno("cannot flush", temp.path());
    // Windows does not rename a file that the runtime still holds open, so the close comes first;
    // a failed close also stops the replacement.
    temp.Close();
    fs::rename(temp.path(), target, ec);
    if (ec) throw std::system_error(ec, "cannot replace " + target);
    // Set only after the rename succeeded, when the temporary name no longer belongs to this
    // object.
    temp.Renamed();
}

}  // namespace vandrel
