#pragma once

// The file-dialog filters and extensions of signature, key and recording files.

namespace rovik {

inline constexpr wchar_t SignatureFileFilter[] = L"Файлы подписи (*.dsg)|*.dsg|";
inline constexpr wchar_t SignatureFileExtension[] = L"dsg";
inline constexpr wchar_t KeyFileFilter[] = L"Файлы ключей (*.key)|*.key|";
inline constexpr wchar_t KeyFileExtension[] = L"key";
inline constexpr wchar_t RecordingFileFilter[] =
    L"Звуковые файлы (*.wav, *.rng)|*.wav;*.rng|Все файлы (*.*)|*.*|";

} // namespace rovik
