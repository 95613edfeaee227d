#include "support/tagged_files.h"

#include <QByteArray>
#include <QFile>

#include <taglib/aifffile.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <cstdint>

namespace djv::test {
namespace {

void put_be(QByteArray& out, std::uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_le(QByteArray& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((v >> (8 * i)) & 0xff));
}

bool write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() && file.flush();
}

TagLib::String utf8(const std::string& text) { return TagLib::String(text, TagLib::String::UTF8); }

void set_texts(TagLib::Tag* tag, const std::string& artist, const std::string& title) {
    if (!artist.empty()) tag->setArtist(utf8(artist));
    if (!title.empty()) tag->setTitle(utf8(title));
}

QByteArray silent_mp3() {
    // Frame header: sync, MPEG-1, Layer III, no CRC; 128 kbit/s, 44.1 kHz,
    // no padding; stereo. 144 * 128000 / 44100 = 417 bytes a frame. Side
    // information and main data all zero: every granule is silence.
    QByteArray out;
    for (int f = 0; f < 40; ++f) {
        QByteArray frame(417, '\0');
        frame[0] = char(0xFF);
        frame[1] = char(0xFB);
        frame[2] = char(0x90);
        frame[3] = char(0x00);
        out.append(frame);
    }
    return out;
}

constexpr int kPcmSamples = 8000;  // one second at 8 kHz, 16 bits, mono

QByteArray silent_wav() {
    QByteArray out("RIFF");
    put_le(out, 4 + (8 + 16) + (8 + 2 * kPcmSamples), 4);
    out.append("WAVEfmt ");
    put_le(out, 16, 4);
    put_le(out, 1, 2);      // PCM
    put_le(out, 1, 2);      // mono
    put_le(out, 8000, 4);   // samples a second
    put_le(out, 16000, 4);  // bytes a second
    put_le(out, 2, 2);      // bytes a sample frame
    put_le(out, 16, 2);     // bits a sample
    out.append("data");
    put_le(out, 2 * kPcmSamples, 4);
    out.append(QByteArray(2 * kPcmSamples, '\0'));
    return out;
}

QByteArray silent_aiff() {
    QByteArray out("FORM");
    put_be(out, 4 + (8 + 18) + (8 + 8 + 2 * kPcmSamples), 4);
    out.append("AIFFCOMM");
    put_be(out, 18, 4);
    put_be(out, 1, 2);            // mono
    put_be(out, kPcmSamples, 4);  // sample frames
    put_be(out, 16, 2);           // bits a sample
    // 8000 as an 80-bit extended float: exponent 16383 + 12, mantissa 8000 << 51.
    put_be(out, 0x400B, 2);
    put_be(out, std::uint64_t(8000) << 51, 8);
    out.append("SSND");
    put_be(out, 8 + 2 * kPcmSamples, 4);
    put_be(out, 0, 4);  // offset
    put_be(out, 0, 4);  // block size
    out.append(QByteArray(2 * kPcmSamples, '\0'));
    return out;
}

std::uint8_t crc8(const QByteArray& bytes) {
    std::uint8_t crc = 0;
    for (char c : bytes) {
        crc ^= static_cast<std::uint8_t>(c);
        for (int i = 0; i < 8; ++i) crc = static_cast<std::uint8_t>(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

std::uint16_t crc16(const QByteArray& bytes) {
    std::uint16_t crc = 0;
    for (char c : bytes) {
        crc ^= static_cast<std::uint16_t>(static_cast<std::uint8_t>(c) << 8);
        for (int i = 0; i < 8; ++i) crc = static_cast<std::uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x8005 : crc << 1);
    }
    return crc;
}

QByteArray silent_flac() {
    QByteArray out("fLaC");
    out.append(char(0x80));  // last metadata block, STREAMINFO
    put_be(out, 34, 3);
    put_be(out, kPcmSamples, 2);  // smallest block
    put_be(out, kPcmSamples, 2);  // largest block
    put_be(out, 0, 3);            // frame sizes unknown
    put_be(out, 0, 3);
    // 20 bits rate, 3 bits channels - 1, 5 bits bits - 1, 36 bits samples.
    put_be(out, (std::uint64_t(8000) << 44) | (std::uint64_t(0) << 41) | (std::uint64_t(15) << 36) | kPcmSamples, 8);
    out.append(QByteArray(16, '\0'));  // MD5 of the audio: not computed

    // One frame of the whole second: block size from the header's end,
    // 8 kHz, mono, 16 bits, frame 0; a CONSTANT subframe of 0.
    QByteArray frame;
    frame.append(char(0xFF));
    frame.append(char(0xF8));
    frame.append(char(0x74));
    frame.append(char(0x08));
    frame.append(char(0x00));
    put_be(frame, kPcmSamples - 1, 2);
    frame.append(static_cast<char>(crc8(frame)));
    frame.append(char(0x00));  // subframe header: CONSTANT, no wasted bits
    put_be(frame, 0, 2);       // the constant
    put_be(frame, crc16(frame), 2);
    out.append(frame);
    return out;
}

QByteArray file_name(const QString& path) { return QFile::encodeName(path); }

}  // namespace

bool write_tagged_mp3(const QString& path, const std::string& artist, const std::string& title) {
    if (!write_bytes(path, silent_mp3())) return false;
    const QByteArray name = file_name(path);
    TagLib::MPEG::File file(name.constData(), false);
    if (!file.isValid()) return false;
    set_texts(file.ID3v2Tag(true), artist, title);
    return file.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripOthers, TagLib::ID3v2::v4);
}

bool write_tagged_wav(const QString& path, const std::string& artist, const std::string& title, WavTags which) {
    if (!write_bytes(path, silent_wav())) return false;
    const QByteArray name = file_name(path);
    TagLib::RIFF::WAV::File file(name.constData(), false);
    if (!file.isValid()) return false;
    if (which != WavTags::info) set_texts(file.ID3v2Tag(), artist, title);
    if (which != WavTags::id3v2) set_texts(file.InfoTag(), artist, title);
    const auto tags = which == WavTags::id3v2  ? TagLib::RIFF::WAV::File::ID3v2
                      : which == WavTags::info ? TagLib::RIFF::WAV::File::Info
                                               : TagLib::RIFF::WAV::File::AllTags;
    return file.save(tags);
}

bool write_tagged_flac(const QString& path, const std::string& artist, const std::string& title) {
    if (!write_bytes(path, silent_flac())) return false;
    const QByteArray name = file_name(path);
    TagLib::FLAC::File file(name.constData(), false);
    if (!file.isValid()) return false;
    set_texts(file.xiphComment(true), artist, title);
    return file.save();
}

bool write_tagged_aiff(const QString& path, const std::string& artist, const std::string& title) {
    if (!write_bytes(path, silent_aiff())) return false;
    const QByteArray name = file_name(path);
    TagLib::RIFF::AIFF::File file(name.constData(), false);
    if (!file.isValid()) return false;
    set_texts(file.tag(), artist, title);
    return file.save();
}

}  // namespace djv::test
