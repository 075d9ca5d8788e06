/*
 * Collects frames in one module-wide encoder and writes the animation out at the end. BeginWebp
 * must succeed first: AddWebpFrame and FinishWebp use the encoder, size and settings it leaves in
 * Webp without checking for them. FinishWebp releases the encoder whether or not it succeeds, so
 * another animation needs a new BeginWebp.
 */
#include "common/webp_file.h"

#include <webp/encode.h>
#include <webp/mux.h>

#include <vector>

#include "common/png_file.h"
#include "common/escape_controls.h"
#include "common/whole_file.h"

namespace {
struct WebpModule {
  WebPAnimEncoder* Encoder = nullptr;  // the animation under way; null: none
  WebPConfig Config;                   // every frame's encoding: lossy at the quality asked
  int Width = 0, Height = 0;           // the animation's size in pixels
};
WebpModule Webp;

// The reason text belongs to the encoder, so call this before DiscardWebp. Without an encoder or a
// reason, `what` stands alone.
std::string EncoderError(const char* what) {
  const char* reason = Webp.Encoder != nullptr ? WebPAnimEncoderGetError(Webp.Encoder) : nullptr;
  return std::string(what) + (reason != nullptr && *reason != '\0' ? std::string(": ") + reason : "");
}
}  // namespace

void DiscardWebp() {
  if (Webp.Encoder != nullptr) WebPAnimEncoderDelete(Webp.Encoder);
  // Cleared so that a repeated call, such as BeginWebp's after FinishWebp, does not delete the
  // encoder twice.
  Webp.Encoder = nullptr;
}

bool BeginWebp(int width, int height, int quality, std::string* error) {
  DiscardWebp();
  WebPAnimEncoderOptions options;
  if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&Webp.Config)) {
    *error = "the WebP library does not match the one built against";
    return false;
  }
  options.anim_params.loop_count = 0;  // play without end
  Webp.Config.lossless = 0;
  Webp.Config.quality = float(quality);
  // Method 4 of 0 (fast) to 6 (small): the encoder's middle ground.
  Webp.Config.method = 4;
  // A quality outside 0..100 is refused here, before there is an encoder to release.
  if (!WebPValidateConfig(&Webp.Config)) {
    *error = "the WebP settings are not valid";
    return false;
  }
  Webp.Encoder = WebPAnimEncoderNew(width, height, &options);
  if (Webp.Encoder == nullptr) {
    *error = "cannot start a WebP animation";
    return false;
  }
  Webp.Width = width;
  Webp.Height = height;
  return true;
}

bool AddWebpFrame(const uint8_t* rgbaBottomUp, int startMs, std::string* error) {
  const std::vector<uint8_t> rgb = RgbTopDown(Webp.Width, Webp.Height, rgbaBottomUp);
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) {
    *error = "the WebP library does not match the one built against";
    return false;
  }
  // The encoder compares frames in ARGB; importing straight into it spares a conversion.
  picture.use_argb = 1;
  picture.width = Webp.Width;
  picture.height = Webp.Height;
  // The stride is in bytes: three per texel, with no padding between the rows RgbTopDown makes.
  bool ok = WebPPictureImportRGB(&picture, rgb.data(), Webp.Width * 3) != 0;
  if (!ok) *error = "out of memory for a WebP frame";
  if (ok && !WebPAnimEncoderAdd(Webp.Encoder, &picture, startMs, &Webp.Config)) {
    *error = EncoderError("cannot encode a WebP frame");
    ok = false;
  }
  WebPPictureFree(&picture);
  return ok;
}

bool FinishWebp(const std::string& path, int endMs, std::string* error) {
  WebPData data;
  WebPDataInit(&data);
  // A null frame marks the end and gives the last frame its duration: started at 960 with endMs
  // 1000, it shows for 40 ms.
  bool ok = WebPAnimEncoderAdd(Webp.Encoder, nullptr, endMs, nullptr) != 0;
  if (ok) ok = WebPAnimEncoderAssemble(Webp.Encoder, &data) != 0;
  if (!ok) *error = EncoderError(("cannot write " + EscapeControls(path)).c_str());
  DiscardWebp();
  // The assembled bytes are held by `data`, not the encoder, so they outlive the discard above and
  // are freed below.
  if (ok) ok = WriteWholeFile(path, data.bytes, data.size, error);
  WebPDataClear(&data);
  return ok;
}
