/*
 * Gets a master key from a small file, derives two subkeys from it, and uses them to name and
 * encrypt the rows of a preference store. Load must come first: it reads the key file, or moves a
 * bad one aside and creates a new one if the caller allows it, then calls Derive. RowId hashes a
 * key name under one subkey; Seal and Open encrypt and decrypt under the other and tie each row to
 * its RowId. Until Load succeeds, Seal gives an empty string and Open gives nothing.
 */
#include "engine/prefs/PrefsSealer.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/log/Log.h"
#include "engine/prefs/MoveAside.h"

namespace soccer {

namespace {

constexpr char kMagic[4] = {'S', 'P', 'K', '1'};
// 4 magic bytes plus 32 key bytes, 36 in total; ReadKeyFile treats a file of another size as
// damaged.
constexpr size_t kFileBytes = sizeof kMagic + 32;
// libsodium takes exactly 8 characters of context. Changing them changes both derived keys, so
// rows already stored could no longer be found or opened.
constexpr char kKdfContext[crypto_kdf_CONTEXTBYTES + 1] = "prefskey";
// Open rebuilds this same text, so changing it makes the rows already stored fail authentication.
constexpr std::string_view kAdPrefix = "soccer secure prefs 1:";
constexpr size_t kMaxKeyName = 0xffff;  // the name's length travels in two bytes

static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == 32);
static_assert(crypto_kdf_KEYBYTES == 32);

const unsigned char* Bytes(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string AssociatedData(std::string_view rowId) {
  std::string ad(kAdPrefix);
  ad.append(rowId);
  return ad;
}

}  // namespace

PrefsSealer::~PrefsSealer() {
  sodium_memzero(master_.data(), master_.size());
  sodium_memzero(sealKey_.data(), sealKey_.size());
  sodium_memzero(idKey_.data(), idKey_.size());
}

bool PrefsSealer::Load(const std::filesystem::path& keyFile, const std::string& storeName, Log& log,
                       const std::function<bool()>& mayMakeKey) {
  // Cleared first, so that each failing return below leaves Seal and Open switched off, even after
  // an earlier successful Load.
  loaded_ = false;
  // A repeated sodium_init returns 1, which is not an error; only a negative result is.
  if (sodium_init() < 0) {
    log.Error(storeName + ": libsodium could not start; values are kept in memory only");
    return false;
  }
  std::string why;
  ReadResult read = ReadKeyFile(keyFile, why, storeName, log);
  if (read == ReadResult::Unreadable) {
    // Kept, never overwritten: it may be the only way back to the sealed rows.
    const std::filesystem::path aside = MoveAside(keyFile);
    if (aside.empty()) {
      log.Error(storeName + ": key file " + keyFile.string() + " cannot be read (" + why +
                ") nor moved aside; values are kept in memory only");
      return false;
    }
    log.Error(storeName + ": key file " + keyFile.string() + " cannot be read (" + why + "); moved it to " +
              aside.string());
  }
  // An unreadable file has already been moved by now, so after a refusal here the next Load finds
  // the key missing unless a file is put back.
  if (read != ReadResult::Ok && !mayMakeKey()) {
    // A new key would make every sealed row unreadable for good, and the
    // next write would start replacing them.
    log.Error(storeName + ": the store holds sealed rows but its key file " + keyFile.string() +
              (read == ReadResult::Missing ? " is missing" : " is damaged") +
              "; no new key is made while they exist, the store file is left as it is and values are kept in "
              "memory only");
    return false;
  }
  if (read != ReadResult::Ok) {
    switch (CreateKeyFile(keyFile, why)) {
      case CreateResult::Made:
        log.Info(storeName + ": made a new key in " + keyFile.string());
        break;
      // CreateKeyFile has left its own unused random key in master_; a successful read replaces it
      // before Derive runs.
      case CreateResult::Exists:
        // Another copy of the game made it a moment ago: use theirs.
        read = ReadKeyFile(keyFile, why, storeName, log);
        if (read != ReadResult::Ok) {
          log.Error(storeName + ": key file " + keyFile.string() + " cannot be read (" + why +
                    "); values are kept in memory only");
          return false;
        }
        break;
      case CreateResult::Failed:
        log.Error(storeName + ": cannot make key file " + keyFile.string() + " (" + why +
                  "); values are kept in memory only");
        return false;
    }
  }
  Derive();
  loaded_ = true;
  return true;
}

// Fills master_ only when the result is Ok. For Unreadable, why holds the cause; for Missing it is
// left alone.
PrefsSealer::ReadResult PrefsSealer::ReadKeyFile(const std::filesystem::path& file, std::string& why,
                                                 const std::string& storeName, Log& log) {
  // O_NOFOLLOW makes a symbolic link at this path fail to open, so it counts as Unreadable, not
  // Missing.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    // Only ENOENT means there is no key. A permission error, say, must not lead to a new key as if
    // none existed.
    if (errno == ENOENT) return ReadResult::Missing;
    why = std::strerror(errno);
    return ReadResult::Unreadable;
  }
  unsigned char buf[kFileBytes + 1];
  ReadResult result = ReadResult::Ok;
  struct stat st {};
  // Asks about the open descriptor, not the path, so the file checked is the one read even if the
  // name is replaced meanwhile.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    why = "not a regular file";
    result = ReadResult::Unreadable;
  } else if (static_cast<size_t>(st.st_size) != kFileBytes) {
    why = "size " + std::to_string(st.st_size) + " instead of " + std::to_string(kFileBytes);
    result = ReadResult::Unreadable;
  } else {
    size_t got = 0;
    // read() may deliver fewer bytes than asked for, so the loop goes on until all 36 are in; a
    // return of 0 means the file ended early.
    while (got < kFileBytes) {
      const ssize_t n = ::read(fd, buf + got, kFileBytes - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    if (got != kFileBytes) {
      why = "short read";
      result = ReadResult::Unreadable;
    } else if (std::memcmp(buf, kMagic, sizeof kMagic) != 0) {
      why = "not a key file";
      result = ReadResult::Unreadable;
    } else {
      std::memcpy(master_.data(), buf + sizeof kMagic, master_.size());
      // 077 selects the group and other bits: 0644 leaves 044 and is tightened to 0600, while 0600
      // leaves 0. The key is used even if the change fails.
      if ((st.st_mode & 077) != 0) {
        // Someone widened it; the key is the player's alone.
        log.Warning(storeName + ": key file " + file.string() + " was readable by others; made it private");
        if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
          log.Warning(storeName + ": could not change the mode of " + file.string());
      }
    }
  }
  // All paths after a successful open end here, so the stack copy of the key is wiped and the
  // descriptor closed on failure too.
  sodium_memzero(buf, sizeof buf);
  ::close(fd);
  return result;
}

// Overwrites master_ whatever the result, so the caller may derive from it directly only after
// Made.
PrefsSealer::CreateResult PrefsSealer::CreateKeyFile(const std::filesystem::path& file, std::string& why) {
  randombytes_buf(master_.data(), master_.size());
  unsigned char buf[kFileBytes];
  std::memcpy(buf, kMagic, sizeof kMagic);
  std::memcpy(buf + sizeof kMagic, master_.data(), master_.size());

  // Written whole under a name of its own and then linked into place, so a
  // second copy of the game starting at the same moment never reads half a
  // key (and takes it for damage); link() never replaces a key that is there.
  const std::filesystem::path fresh = FreshSibling(file);

  // O_EXCL refuses a name already in use, and the mode is private from the moment the file exists.
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  bool ok = fd >= 0;
  if (!ok) why = std::strerror(errno);
  size_t put = 0;
  while (ok && put < kFileBytes) {
    const ssize_t n = ::write(fd, buf + put, kFileBytes - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      why = std::strerror(errno);
      ok = false;
      break;
    }
    put += static_cast<size_t>(n);
  }
  // Flushed before link(), so the final name is not given to a key whose bytes have yet to reach
  // the disk.
  if (ok && ::fsync(fd) != 0) {
    why = std::strerror(errno);
    ok = false;
  }
  if (fd >= 0) ::close(fd);
  sodium_memzero(buf, sizeof buf);
  CreateResult result = ok ? CreateResult::Made : CreateResult::Failed;
  if (ok && ::link(fresh.c_str(), file.c_str()) != 0) {
    result = errno == EEXIST ? CreateResult::Exists : CreateResult::Failed;
    if (result == CreateResult::Failed) why = std::strerror(errno);
  }
  // An open descriptor proves that this call created the temporary name. Removing it leaves a
  // linked key intact, because both names refer to the same file.
  if (fd >= 0) ::unlink(fresh.c_str());
  return result;
}

// The numbers 1 and 2 make two independent keys from one master. The derivation is repeatable, so
// swapping them would make stored rows unusable.
void PrefsSealer::Derive() {
  crypto_kdf_derive_from_key(sealKey_.data(), sealKey_.size(), 1, kKdfContext, master_.data());
  crypto_kdf_derive_from_key(idKey_.data(), idKey_.size(), 2, kKdfContext, master_.data());
}

// The same key name gives the same id under the same master key, so a row can be looked up without
// decrypting anything.
std::string PrefsSealer::RowId(std::string_view key) const {
  std::string id(kIdBytes, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(id.data()), id.size(), Bytes(key), key.size(), idKey_.data(),
                     idKey_.size());
  return id;
}

std::string PrefsSealer::Seal(std::string_view rowId, std::string_view key, std::string_view plain) const {
  // An empty result means failure; a real one has at least 24 nonce, 2 length and 16 tag bytes, 42
  // in total.
  if (!loaded_ || key.size() > kMaxKeyName) return {};
  std::string message;
  message.reserve(2 + key.size() + plain.size());
  // The length goes first, high byte before low, so the name and value split cleanly whatever
  // bytes they hold. A 300-byte name gives 1 and 44, as 1 * 256 + 44 = 300.
  message.push_back(static_cast<char>(key.size() >> 8));
  message.push_back(static_cast<char>(key.size() & 0xff));
  message.append(key);
  message.append(plain);

  const std::string ad = AssociatedData(rowId);
  constexpr size_t nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  std::string sealed(nonceBytes + message.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  // Each call needs a new nonce, since repeating one under the same key would break the
  // encryption; 24 random bytes make a repeat negligible.
  randombytes_buf(out, nonceBytes);
  unsigned long long sealedBytes = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(out + nonceBytes, &sealedBytes, Bytes(message), message.size(),
                                             Bytes(ad), ad.size(), nullptr, out, sealKey_.data());
  sodium_memzero(message.data(), message.size());
  sealed.resize(nonceBytes + static_cast<size_t>(sealedBytes));
  return sealed;
}

std::optional<PrefsSealer::Opened> PrefsSealer::Open(std::string_view rowId, std::string_view sealed) const {
  constexpr size_t nonceBytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  constexpr size_t tagBytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
  // The minimum size keeps the subtraction below from wrapping and guarantees the two length bytes
  // read after decryption.
  if (!loaded_ || rowId.size() != kIdBytes || sealed.size() < nonceBytes + tagBytes + 2) return std::nullopt;
  const std::string ad = AssociatedData(rowId);
  std::string message(sealed.size() - nonceBytes - tagBytes, '\0');
  unsigned long long messageBytes = 0;
  // Fails if a byte of the row was altered, or if it was sealed under another key or row name.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(message.data()), &messageBytes,
                                                 nullptr, Bytes(sealed.substr(nonceBytes)),
                                                 sealed.size() - nonceBytes, Bytes(ad), ad.size(), Bytes(sealed),
                                                 sealKey_.data()) != 0)
    return std::nullopt;
  message.resize(static_cast<size_t>(messageBytes));
  // The casts matter where char is signed: a byte of 200 would otherwise become -56 and spoil the
  // length.
  const size_t nameBytes = (static_cast<unsigned char>(message[0]) << 8) | static_cast<unsigned char>(message[1]);
  // Without this check, a length beyond the end would make the second substr throw.
  if (message.size() < 2 + nameBytes) return std::nullopt;
  Opened opened{message.substr(2, nameBytes), message.substr(2 + nameBytes)};
  sodium_memzero(message.data(), message.size());
  // The name inside must be the name the row is filed under.
  const std::string expected = RowId(opened.key);
  if (sodium_memcmp(expected.data(), rowId.data(), kIdBytes) != 0) return std::nullopt;
  return opened;
}

}  // namespace soccer
