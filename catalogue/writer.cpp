#include "catalogue/writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "catalogue/tags.h"

namespace vintrel {
namespace {

constexpr std::string_view kCrLf = "\r\n";

void AppendLine(std::string& out, std::string_view a, std::string_view b = {}) {
  out.append(a);
  out.append(b);
  out.append(kCrLf);
}

void AppendBlock(std::string& out, const std::string& category, const QPRec& q) {
  out.append(tags::kMainBegin);
  out.append(121, '=');
  out.append(kCrLf);
  AppendLine(out, tags::kConnect, q.Connect);
  AppendLine(out, tags::kCategory, category);
  AppendLine(out, tags::kTitle, q.Title);
  AppendLine(out, tags::kUse, q.Use);
  for (const QPParam& p : q.Params) {
    out.append(tags::kParameter);
    out.append(tags::kOpenBracket);
    out.append(p.Name);
    out.append(tags::kCloseBracket);
    out.append(p.Remark);
    out.append(tags::kInitialValue);
    out.append(p.InitialValue);
    out.append(tags::kUpdateValue);
    out.append(p.UpdateValue);
    out.append(kCrLf);
  }
  AppendLine(out, tags::kQueryBegin, tags::kBodyStartNote);
  // Every CR of the SQL text becomes CR LF; no line end is added.
  std::string_view sql = q.SqlText;
  for (std::size_t cr; (cr = sql.find('\r')) != std::string_view::npos; sql.remove_prefix(cr + 1)) {
    out.append(sql.substr(0, cr));
    out.append(kCrLf);
  }
  out.append(sql);
  AppendLine(out, tags::kQueryEnd, tags::kBodyEndNote);
  out.append(tags::kMainEnd);
  out.append(123, '=');
  out.append(kCrLf);
  out.append(kCrLf);
}

std::string Describe(const std::string& what, const std::filesystem::path& path, int err) {
  return what + " " + path.string() + ": " + std::strerror(err);
}

// Follows symbolic links to the file that a write through `path` would change.
std::filesystem::path ResolveLinks(std::filesystem::path path) {
  std::error_code ec;
  for (int hops = 0; hops < 40 && std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec)); ++hops) {
    std::filesystem::path target = std::filesystem::read_symlink(path, ec);
    if (ec) break;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  return path;
}

// Closes the descriptor and removes the temporary file unless released.
class TempFile {
 public:
  TempFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  int Close() {
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }
  void Keep() { path_.clear(); }

 private:
  int fd_;
  std::string path_;
};

mode_t CreationMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool FormatCatalogue(const QPCatalogue& catalogue, const ByteSink& sink) {
  constexpr std::size_t kPiece = 1 << 20;
  std::string piece;
  for (std::size_t c = 1; c < catalogue.size(); ++c) {
    for (const QPRec& q : catalogue[c].Queries) {
      AppendBlock(piece, catalogue[c].Category, q);
      if (piece.size() >= kPiece) {
        if (!sink(piece)) return false;
        piece.clear();
      }
    }
  }
  return piece.empty() || sink(piece);
}

std::string FormatCatalogue(const QPCatalogue& catalogue) {
  std::string out;
  FormatCatalogue(catalogue, [&out](std::string_view piece) {
    out.append(piece);
    return true;
  });
  return out;
}

Status ReplaceFile(const std::filesystem::path& path, const std::function<bool(const ByteSink&)>& produce) {
  const std::filesystem::path target = ResolveLinks(path);
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed) {
    if (!S_ISREG(old.st_mode)) return Status::Fail(target.string() + " is not a regular file");
    // rename() ignores the target's mode, so a read-only file is refused here.
    if (::access(target.c_str(), W_OK) != 0) return Status::Fail(Describe("cannot write", target, errno));
  } else if (errno != ENOENT) {
    return Status::Fail(Describe("cannot reach", target, errno));
  }

  std::filesystem::path dir = target.parent_path();
  if (dir.empty()) dir = ".";
  std::string pattern = (dir / ("." + target.filename().string() + ".XXXXXX")).string();
  int fd = ::mkstemp(pattern.data());
  if (fd < 0) return Status::Fail(Describe("cannot create a file in", dir, errno));
  TempFile temp(fd, pattern);

  int writeError = 0;
  const bool written = produce([&](std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      ssize_t n = ::write(temp.fd(), p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        writeError = errno;
        return false;
      }
      p += n;
      left -= static_cast<std::size_t>(n);
    }
    return true;
  });
  if (!written) return Status::Fail(Describe("cannot write", temp.path(), writeError));
  if (::fchmod(temp.fd(), existed ? (old.st_mode & 07777) : CreationMode()) != 0)
    return Status::Fail(Describe("cannot set the mode of", temp.path(), errno));
  if (existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Only a privileged user may give the file away; others keep their own ownership.
    if (::fchown(temp.fd(), old.st_uid, old.st_gid) != 0 && errno != EPERM)
      return Status::Fail(Describe("cannot set the owner of", temp.path(), errno));
  }
  if (::fsync(temp.fd()) != 0) return Status::Fail(Describe("cannot flush", temp.path(), errno));
  if (temp.Close() != 0) return Status::Fail(Describe("cannot close", temp.path(), errno));
  if (::rename(temp.path().c_str(), target.c_str()) != 0)
    return Status::Fail(Describe("cannot replace", target, errno));
  temp.Keep();

  int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return Status::Ok();
}

}  // namespace vintrel
