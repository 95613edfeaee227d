#pragma once
// Small real audio files with real tags, made in the test: about a second of
// silence in the file's own format (built byte by byte here), then tagged
// through TagLib as a tagging program would. Artist and title are UTF-8; an
// empty one is left out of the tag.

#include <QString>

#include <string>

namespace djv::test {

// MPEG-1 Layer III at 128 kbit/s, 44.1 kHz: silent frames and an ID3v2.4 tag.
bool write_tagged_mp3(const QString& path, const std::string& artist, const std::string& title);

// Which tags a WAV file gets: the ID3v2 chunk, the RIFF INFO list or both.
enum class WavTags { id3v2, info, both };

// 16-bit PCM WAV, 8 kHz mono, with the tags `which` names.
bool write_tagged_wav(const QString& path, const std::string& artist, const std::string& title,
                      WavTags which = WavTags::both);

// FLAC, 8 kHz mono, 16 bits, one constant (silent) frame, with a Vorbis
// comment block.
bool write_tagged_flac(const QString& path, const std::string& artist, const std::string& title);

// AIFF (for .aif and .aiff names), 8 kHz mono, 16 bits, with an ID3v2 chunk.
bool write_tagged_aiff(const QString& path, const std::string& artist, const std::string& title);

// The length in milliseconds of the silence each of the above holds.
inline constexpr int kTaggedMp3Ms = 1045;  // 40 frames of 1152 samples
inline constexpr int kTaggedPcmMs = 1000;  // WAV, FLAC, AIFF: 8000 samples

}  // namespace djv::test
