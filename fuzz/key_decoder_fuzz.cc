// The key decoder over arbitrary terminal bytes. Each key takes at least one
// byte and never more than there are; a key is one character, the byte 0 and
// a scan code, or nothing (a key that is dropped); with no more bytes to come
// the decoder never asks for more; and a key is decided by its own bytes: it
// decodes the same when they arrive alone, and every shorter start of it asks
// for more, so bytes that trickle in one by one give the same keys as bytes
// that arrive at once. The first byte's lowest bit chooses a terminal of
// single bytes or a UTF-8 one.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/console_codes.h"

using huevox::platform::DecodedKey;
using huevox::platform::decodeKey;
using huevox::platform::KeyBytes;

namespace {

bool sameKey(const DecodedKey& a, const DecodedKey& b) {
  return a.status == b.status && a.consumed == b.consumed && a.text == b.text &&
         a.shifted == b.shifted;
}

KeyBytes g_encoding = KeyBytes::Single;

DecodedKey decode(std::string_view bytes, bool final) {
  return decodeKey(bytes, final, g_encoding);
}

void checkKey(std::string_view bytes, bool final) {
  const DecodedKey key = decode(bytes, final);
  if (key.status == DecodedKey::NeedMore) {
    FUZZ_CHECK(!final, "asked for more with no more to come");
    return;
  }
  FUZZ_CHECK(key.consumed >= 1 && key.consumed <= bytes.size(), "consumed %zu of %zu", key.consumed,
             bytes.size());
  FUZZ_CHECK(key.text.size() <= 1 || (key.text.size() == 2 && key.text[0] == '\0'),
             "key text of %zu bytes", key.text.size());
  const std::string_view own = bytes.substr(0, key.consumed);
  FUZZ_CHECK(sameKey(decode(own, true), key), "the key's own bytes decode otherwise");
  if (!final) {
    for (std::size_t k = 1; k < key.consumed; ++k) {
      FUZZ_CHECK(decode(own.substr(0, k), false).status == DecodedKey::NeedMore,
                 "a start of %zu bytes of a %zu-byte key was taken as a key", k, key.consumed);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  g_encoding = size > 0 && (data[0] & 1) != 0 ? KeyBytes::Utf8 : KeyBytes::Single;
  // Walk the input key by key, as the console does when all of it is there
  // and nothing more comes.
  std::size_t at = 0;
  std::size_t keys = 0;
  while (at < bytes.size()) {
    const std::string_view rest = bytes.substr(at);
    checkKey(rest, false);
    checkKey(rest, true);
    const DecodedKey key = decode(rest, true);
    at += key.consumed;
    FUZZ_CHECK(++keys <= bytes.size(), "more keys than bytes");
  }
  FUZZ_CHECK(at == bytes.size());
  return 0;
}
