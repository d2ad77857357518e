#include "web/charset_probe.h"

#include "text/text.h"

namespace zarvo {

bool DeclaresUtf8Charset(const ByteBuffer& body, const Text& rawHeaders) {
  const Text marker = kUtf8CharsetMarker;
  // Only a marker that starts before the probe's end can count, so no more
  // of the body than that is searched.
  const int32_t probeBytes = kCharsetProbeEnd - 1 + TextLength(marker) - 1;
  const int32_t at = FindBytes(BytesLeft(body, probeBytes), TextToBytes(marker));
  return (at != -1 && at < kCharsetProbeEnd) || FindText(rawHeaders, marker) != -1;
}

}  // namespace zarvo
