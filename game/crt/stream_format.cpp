/*
 * Joins the format engines to streams. The printing calls share print_to, which formats the whole
 * text before the first byte reaches the stream, while crt_fscanf has the scanner pull bytes one
 * at a time through StreamScanSource.
 */
#include "game/crt/stream_format.h"

#include "game/crt/format.h"
#include "game/crt/stream_records.h"

namespace {

std::int32_t print_to(std::uint32_t stream, std::uint32_t format, std::uint32_t args,
                      const char* routine) {
  checked_stream(stream, routine);
  const std::string text = crt_format(format, args);
  const bool written = stream_put_text(stream, text);
  // Runs after a failed put too, so an unbuffered stream still writes out what it did take.
  stream_end_call(stream);
  // Counts characters before line-end translation: "a\n" gives 2, though a text stream stores
  // three bytes.
  return written ? static_cast<std::int32_t>(text.size()) : -1;
}

class StreamScanSource : public ScanSource {
 public:
  explicit StreamScanSource(std::uint32_t stream) : stream_(stream) {}
  int get() override { return stream_get(stream_); }
  void unget(int c) override { stream_unget(stream_, static_cast<std::uint8_t>(c)); }

 private:
  std::uint32_t stream_;
};

}  // namespace

std::int32_t crt_printf(std::uint32_t format, GuestVarArgs args) {
  return print_to(crt_standard_output(), format, args.address, "printf");
}

std::int32_t crt_fprintf(std::uint32_t stream, std::uint32_t format, GuestVarArgs args) {
  return print_to(stream, format, args.address, "fprintf");
}

std::int32_t crt_vfprintf(std::uint32_t stream, std::uint32_t format, std::uint32_t args) {
  return print_to(stream, format, args, "vfprintf");
}

std::int32_t crt_fscanf(std::uint32_t stream, std::uint32_t format, GuestVarArgs args) {
  StreamScanSource source(checked_stream(stream, "fscanf"));
  return crt_scan(source, format, args.address);
}
