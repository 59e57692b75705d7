#pragma once

// Where a conversion writes: the proposed MP3 name for a source and the rules
// that turn the dialog's name, folder and check box into the output path.

#include <string>

namespace rovik {

inline constexpr wchar_t Mp3Extension[] = L".mp3";
inline constexpr wchar_t NoOutputFolderText[] =
    L"Укажите путь для расположения перекодированных файлов";
inline constexpr wchar_t NoOutputNameText[] = L"Укажите имя для перекодированного файла";

// Longest text taken from a path field, as a path buffer of 260 characters holds it.
constexpr std::size_t MaxPathText = 259;

// The file-name part of a source path with its extension replaced by ".mp3".
std::wstring ProposedMp3Name(const std::wstring& sourcePath);

enum class OutputPathProblem {
    None,
    NoFolder, // no folder given and none to take: NoOutputFolderText
    NoName,   // empty name or one beginning with ".": NoOutputNameText
};

struct OutputPath {
    std::wstring path;
    OutputPathProblem problem = OutputPathProblem::None;
};

// The output path from the texts of the name field, the source field and the
// folder field. A folder written into the name wins; otherwise the source's
// folder with useSourceFolder, else the folder field. A name without an
// extension gets ".mp3". Blanks at both ends of every text are ignored.
OutputPath BuildOutputPath(const std::wstring& nameText, bool useSourceFolder,
                           const std::wstring& sourceText, const std::wstring& folderText);

// The text without blanks and tabs at either end.
std::wstring RemoveBlanks(const std::wstring& text);

} // namespace rovik
