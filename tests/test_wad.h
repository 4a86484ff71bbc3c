// Small archives for the unit tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace huevox::mapper::testing {

class TestWad {
 public:
  // `lead` zero bytes stand before the first lump, to move the lumps.
  explicit TestWad(std::size_t lead = 0) : bytes_(12 + lead, 0) {}

  // Appends a lump; returns the offset of its data.
  std::int64_t add(const std::string& name, const std::vector<unsigned char>& data) {
    const auto offset = static_cast<std::int64_t>(bytes_.size());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    entries_.push_back({offset, static_cast<std::int64_t>(data.size()), name});
    return offset;
  }
  // A directory entry for data that is already there.
  void alias(const std::string& name, std::int64_t offset, std::int64_t size) {
    entries_.push_back({offset, size, name});
  }

  std::vector<unsigned char> build() const {
    std::vector<unsigned char> out = bytes_;
    out[0] = 'P';
    out[1] = 'W';
    out[2] = 'A';
    out[3] = 'D';
    put32(out, 4, static_cast<std::uint32_t>(entries_.size()));
    put32(out, 8, static_cast<std::uint32_t>(out.size()));
    for (const Entry& e : entries_) {
      const std::size_t at = out.size();
      out.resize(at + 16, 0);
      put32(out, at, static_cast<std::uint32_t>(e.offset));
      put32(out, at + 4, static_cast<std::uint32_t>(e.size));
      for (std::size_t i = 0; i < e.name.size() && i < 8; ++i) {
        out[at + 8 + i] = static_cast<unsigned char>(e.name[i]);
      }
    }
    return out;
  }

 private:
  struct Entry {
    std::int64_t offset, size;
    std::string name;
  };
  static void put32(std::vector<unsigned char>& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
      out[at + static_cast<std::size_t>(i)] = static_cast<unsigned char>(value >> (8 * i));
  }
  std::vector<unsigned char> bytes_;
  std::vector<Entry> entries_;
};

}  // namespace huevox::mapper::testing
