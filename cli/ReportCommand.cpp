// rovik report FILE [--key KEY.key] [--sig FILE.dsg] [-o OUT.html]: one page that
// a recording's owner can hand to a lawyer or an examiner: the file's hashes,
// what the recording says about itself, the signature's verdict with the key's
// fingerprint, and the watermark check with its timeline. The page is
// self-contained (inline CSS and SVG, no scripts, no links) and prints on A4.

#include "Cli.h"
#include "KeyFiles.h"
#include "Language.h"
#include "RecordingFiles.h"

#include "base/BinaryFile.h"
#include "base/Errors.h"
#include "base/TextFormat.h"
#include "base/Unicode.h"
#include "base/Version.h"
#include "crypto/CryptService.h"
#include "crypto/Digest.h"
#include "crypto/KeyFingerprint.h"
#include "recordings/FileEntry.h"
#include "watermark/WatermarkDetector.h"

#include <CLI/CLI.hpp>

#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

namespace rovik::cli {

namespace {

// These are the viewBox units of the bar. The viewBox is 14 units taller than the bar, and seam
// marks reach 8 units below it.
constexpr int TimelineWidth = 680;
constexpr int TimelineHeight = 34;
// Room below the bar for the seam marks, which reach past it.

std::string Html(const std::wstring& text) {
    // The text is escaped byte by byte after UTF-8 conversion. Bytes of multibyte sequences are
    // all 0x80 or above, so they never match these ASCII characters. Single quotes are left as
    // they are because every attribute here is double-quoted.
    std::string out;
    for (char c : ToUtf8(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The heading and the value are escaped. cls is inserted unescaped, and every caller passes a
// literal class name.
std::string Row(const wchar_t* heading, const std::wstring& value, const char* cls = "") {
    return std::string("<tr><th>") + Html(heading) + "</th><td class=\"" + cls + "\">" +
           Html(value) + "</td></tr>\n";
}

// The format gives day.month.year, then the time and the UTC offset in the process's local zone.
// 64 bytes holds that text.
std::wstring LocalTime(std::time_t time) {
    std::tm tm{};
    ::localtime_r(&time, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%d.%m.%Y %H:%M:%S %z", &tm);
    return FromUtf8(text);
}

// The size and modification time come from stat on the path. The hashes come from the single pass
// RunReport made before building the page.
std::string FileSection(const std::wstring& path, const FileDigests& digests) {
    struct stat st {};
    ::stat(PathToNative(path).c_str(), &st);
    return "<h2>Файл</h2>\n<table>\n" + Row(L"Имя", FileNamePart(path)) +
           Row(L"Размер", FormatText(L"%lld байт", static_cast<long long>(st.st_size))) +
           Row(L"Изменён", LocalTime(st.st_mtime)) +
           Row(L"SHA-1", HexText(digests.sha1.data(), digests.sha1.size()), "hash") +
           Row(L"SHA-256", HexText(digests.sha256.data(), digests.sha256.size()), "hash") +
           "</table>\n";
}

// ListFile gets the name as typed on the command line. Any Exception it throws becomes a note, so
// the page is still written. Empty column texts are shown as an em dash.
std::string RecordingSection(const std::string& name) {
    std::string out = "<h2>Запись</h2>\n";
    try {
        const ListedFile listed = ListFile(name);
        if (!listed.entry.Has(FileEntry::FormatValid))
            return out + "<p class=\"note\">" +
                   Html(L"Файл не является записью WAV: формат, длительность и сведения "
                        L"диктофона о записи не могут быть прочитаны.") +
                   "</p>\n";
        out += "<table>\n";
        for (int column : {ColumnFormat, ColumnDuration, ColumnStart, ColumnSource,
                           ColumnParameters, ColumnSerialNumber}) {
            const std::wstring text = DescribeEntry(listed.entry, column);
            out += Row(EntryColumnHeading(column), text.empty() ? L"—" : text);
        }
        return out + "</table>\n";
    } catch (const Exception& e) {
        return out + "<p class=\"note\">" + Html(e.Message()) + "</p>\n";
    }
}

// Without a key, no check is made. With a key, the fingerprint is shown even when the signature
// file is missing, and stat decides that case. The whole recording is then hashed and verified.
// Any Exception from reading, hashing or verifying becomes the verdict row.
std::string SignatureSection(const std::wstring& path, const std::wstring& signaturePath,
                             const std::optional<ByteBuffer>& publicKey) {
    std::string out = "<h2>Цифровая подпись</h2>\n<table>\n";
    out += Row(L"Файл подписи", FileNamePart(signaturePath));
    if (!publicKey)
        return out + Row(L"Проверка", L"Не выполнена: открытый ключ не указан (--key).", "bad") +
               "</table>\n";
    out += Row(L"Отпечаток ключа (SHA-256)", KeyFingerprint(*publicKey), "hash");
    struct stat st {};
    if (::stat(PathToNative(signaturePath).c_str(), &st) != 0)
        return out + Row(L"Проверка", L"Нет файла подписи.", "bad") + "</table>\n";
    try {
        const ByteBuffer signature = ReadBlobFile(signaturePath);
        CryptProvider context = CryptProvider::OpenVerifyContext();
        CryptHash hash(context);
        BinaryFile file(path, FileAccess::ReadExisting);
        HashFile(hash, file);
        const bool authentic = VerifySignature(context, hash, signature, *publicKey);
        out += authentic ? Row(L"Проверка", L"Файл подлинный.", "good")
                         : Row(L"Проверка", L"Файл был изменен.", "bad");
    } catch (const Exception& e) {
        out += Row(L"Проверка", e.Message(), "bad");
    }
    return out + "</table>\n";
}

// The whole length as a bar: intact fragments green, gaps red, the seams of a
// ring recording as blue marks, the same rows as rovik check reports.
std::string Timeline(const std::vector<ReportRow>& rows, std::uint32_t length) {
    std::string svg = "<svg class=\"timeline\" viewBox=\"0 0 " + std::to_string(TimelineWidth) +
                      " " + std::to_string(TimelineHeight + 14) +
                      "\" xmlns=\"http://www.w3.org/2000/svg\">\n"
                      "<rect x=\"0\" y=\"0\" width=\"" +
                      std::to_string(TimelineWidth) + "\" height=\"" +
                      std::to_string(TimelineHeight) + "\" fill=\"#ddd\"/>\n";
    // Scale is units per byte of audio data. For example, a length of 68000 bytes gives 0.01, so a
    // 100-byte gap would be 1 unit wide. A length of 0 gives scale 0, which stacks every rect at x
    // = 0 with width 0.
    const double scale = length > 0 ? double(TimelineWidth) / length : 0;
    auto rect = [&](double x, double y, double w, double h, const char* fill) {
        svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
               std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" fill=\"" + fill +
               "\"/>\n";
    };
    // Fragments first, so that a gap of a few milliseconds, widened to stay
    // visible on a bar of an hour, is drawn over its neighbours.
    for (const ReportRow& row : rows)
        if (row.fragment)
            rect(row.begin * scale, 0, (row.end - row.begin) * scale, TimelineHeight, "#3a9a4a");
    constexpr double MinGapWidth = 5;
    for (const ReportRow& row : rows) {
        const double x = row.begin * scale, w = (row.end - row.begin) * scale;
        // A gap narrower than MinGapWidth is drawn 5 units wide, centred on its own midpoint, with
        // its left edge clamped at 0. A row that is neither a fragment nor damage is a seam, drawn
        // as a 3-unit mark centred on its begin.
        if (IsDamageRow(row))
            rect(std::max(0.0, x + w / 2 - std::max(w, MinGapWidth) / 2), 0,
                 std::max(w, MinGapWidth), TimelineHeight, "#d03a30");
        else if (!row.fragment)
            rect(std::max(0.0, x - 1.5), 0, 3, TimelineHeight + 8, "#2050c0");
    }
    return svg + "</svg>\n";
}

std::string WatermarkSection(const std::wstring& path) {
    std::string out = "<h2>Водяные знаки</h2>\n";
    try {
        WatermarkDetector detector(path);
        const WatermarkInput& input = detector.Input();
        Progress progress;
        {
            ProgressBar bar(L"Проверка");
            // The bar lives in its own scope so that it is finished before the section's text is
            // built.
            RunWithProgress(progress, bar, [&] { detector.ScanWatermarks(progress); });
        }
        // An interrupted scan becomes an Exception, which the catch turns into a note. RunReport
        // then checks Interrupted again and returns without writing the page.
        if (Interrupted.load())
            throw TextException(L"Прервано.");
        const std::vector<ReportRow> rows = detector.BuildFragmentReport();
        // The recording counts as intact only if the scan reported no error text and no row is a
        // damage row.
        bool intact = progress.ErrorText().empty();
        for (const ReportRow& row : rows)
            intact = intact && !IsDamageRow(row);
        out += std::string("<p class=\"") + (intact ? "good" : "bad") + "\">" +
               Html(intact ? L"Запись цела: пропусков между фрагментами нет."
                           : L"Найдены пропуски или записи без водяных знаков.") +
               "</p>\n";
        out += Timeline(rows, input.dataSize);
        out += "<p class=\"legend\"><span class=\"sw ok\"></span>" + Html(L"цел") +
               " <span class=\"sw gap\"></span>" + Html(L"пропуск") +
               " <span class=\"sw seam\"></span>" + Html(L"начало или продолжение цикла записи") +
               "</p>\n<table class=\"rows\">\n<tr><th>" + Html(L"Начало") + "</th><th>" +
               Html(L"Конец") + "</th><th>" + Html(L"Длительность") + "</th><th>" +
               Html(L"Сведения") + "</th></tr>\n";
        // Fragment rows get no class, damage rows get gaprow, and any other row gets seamrow.
        // Offsets and lengths are byte counts, converted to time with bytesPerSecond.
        for (const ReportRow& row : rows)
            out += std::string("<tr class=\"") +
                   (row.fragment       ? ""
                    : IsDamageRow(row) ? "gaprow"
                                       : "seamrow") +
                   "\"><td>" + Html(FormatPosition(row.begin, input.bytesPerSecond)) + "</td><td>" +
                   Html(FormatPosition(row.end, input.bytesPerSecond)) + "</td><td>" +
                   Html(FormatPosition(row.end - row.begin, input.bytesPerSecond)) + "</td><td>" +
                   Html(row.text) + "</td></tr>\n";
        out += "</table>\n";
        if (!progress.ErrorText().empty())
            out += "<p class=\"bad\">" + Html(progress.ErrorText()) + "</p>\n";
    } catch (const Exception& e) {
        out += "<p class=\"note\">" +
               Html(L"Проверка по водяным знакам невозможна: " + e.Message()) + "</p>\n";
    }
    return out;
}

// The inline CSS covers the A4 page, the good, bad and note verdicts, the hash font, the gaprow
// and seamrow backgrounds, and the legend swatches used by the sections above.
constexpr const char* Style =
    "@page{size:A4;margin:16mm}"
    "body{font-family:'DejaVu Sans',Arial,sans-serif;font-size:10.5pt;color:#111;max-width:"
    "180mm;margin:auto}"
    "h1{font-size:16pt;margin:0 0 2mm}h2{font-size:12pt;border-bottom:1px solid #888;"
    "margin:6mm 0 2mm;page-break-after:avoid}"
    "table{border-collapse:collapse;width:100%}th,td{text-align:left;vertical-align:top;"
    "padding:1mm 2mm}th{width:52mm;font-weight:600;color:#333}"
    ".rows th,.rows td{border:1px solid #bbb;width:auto}.rows tr{page-break-inside:avoid}"
    ".hash{font-family:'DejaVu Sans Mono',monospace;font-size:9.5pt;word-break:break-all}"
    ".good{color:#176b2a;font-weight:600}.bad{color:#a3201a;font-weight:600}"
    ".gaprow td{background:#fbe3e1}.seamrow "
    "td{background:#e3eafb}.note{color:#555;font-style:italic}"
    ".timeline{width:100%;height:auto;display:block;margin:2mm 0}"
    ".legend{font-size:9pt;color:#444}.sw{display:inline-block;width:10px;height:10px;"
    "margin:0 3px 0 10px}.sw.ok{background:#3a9a4a}.sw.gap{background:#d03a30}"
    ".sw.seam{background:#2050c0;width:3px}"
    "footer{margin-top:8mm;font-size:9pt;color:#555;border-top:1px solid #888;padding-top:2mm}";

std::string recording;
std::optional<std::string> key;
std::optional<std::string> sig;
std::optional<std::string> output;
std::optional<std::string> passwordFile;
bool force = false;

// Every refusal, and the reading of the key file, happens before the recording is hashed, so a
// wrong password or an existing OUT fails without a long pass. The page is built whole in memory
// and written once, at the end.
int RunReport() {
    RefuseStdin({recording});
    const std::wstring path = PathFromNative(recording);
    // The default name is appended to the full recording name, so rec.wav gives rec.wav.html.
    const std::wstring outPath = output ? PathFromNative(*output) : path + L".html";
    const std::wstring signaturePath = sig ? PathFromNative(*sig) : SignatureFilePath(path);

    // A recording and an OUT with the same device and inode are refused even with --force, and
    // this check comes before the existence check.
    struct stat in {
    }, out{};
    const bool exists = ::stat(PathToNative(outPath).c_str(), &out) == 0;
    if (exists && ::stat(recording.c_str(), &in) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino)
        throw FormattedException(L"%ls\nОтчёт не может быть записан на место самой записи.",
                                 outPath.c_str());
    if (exists && !force)
        throw FormattedException(L"%ls\nФайл уже существует (--force заменяет его).",
                                 outPath.c_str());
    std::optional<ByteBuffer> publicKey;
    if (key)
        publicKey = PublicKeyOfKeyFile(PathFromNative(*key), passwordFile);

    InstallInterruptHandler();
    BinaryFile file(path, FileAccess::ReadExisting);
    FileDigests digests;
    {
        Progress progress;
        // The total is the file's size, so the bar tracks bytes hashed.
        progress.SetTotal(static_cast<std::uint64_t>(file.Size64()));
        ProgressBar bar(L"Вычисление хеш-функции");
        bool whole = false;
        RunWithProgress(progress, bar, [&] { whole = DigestFile(file, progress, digests); });
        if (!whole) {
            PrintError(Tr(L"Прервано."));
            return ExitInterrupted;
        }
    }

    std::string page =
        "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">\n<title>" +
        Html(L"Отчёт о записи " + FileNamePart(path)) + "</title>\n<style>" + Style +
        "</style></head><body>\n<h1>" + Html(L"Отчёт о записи «" + FileNamePart(path) + L"»") +
        "</h1>\n";
    page += FileSection(path, digests);
    page += RecordingSection(recording);
    page += SignatureSection(path, signaturePath, publicKey);
    page += WatermarkSection(path);
    if (Interrupted.load()) {
        PrintError(Tr(L"Прервано."));
        return ExitInterrupted;
    }
    page += "<footer>" +
            Html(L"Отчёт составлен " + LocalTime(std::time(nullptr)) + L" программой rovik " +
                 FromUtf8(ROVIK_VERSION_TEXT) + L".") +
            "</footer>\n</body></html>\n";

    // The finished page is copied into a ByteBuffer for WriteBlobFile. Nothing is written to OUT
    // until every section is done.
    ByteBuffer bytes(static_cast<std::uint32_t>(page.size()));
    std::memcpy(bytes.Data(), page.data(), page.size());
    WriteBlobFile(outPath, bytes);
    PrintNotice(L"Отчёт записан в файл " + outPath);
    return ExitSuccess;
}

void Define(CLI::App& app) {
    app.add_option("FILE", recording, "the recording")->required();
    AddValueOption(app, "--key", key, "KEY.key",
                   "the signer's key file, to check the signature with");
    AddValueOption(app, "--sig", sig, "FILE.dsg", "the signature file (default: FILE.dsg)");
    AddValueOption(app, "-o", output, "OUT.html", "the page to write (default: FILE.html)");
    AddValueOption(app, "--password-file", passwordFile, "F",
                   "the password of a private key file given as --key");
    app.add_flag("--force", force, "replace an existing OUT.html");
}

// The report command's name, summary, Define, RunReport, example and exit statuses are handed to
// RegisterCommand when this static object is constructed.
const RegisterCommand reg{
    {"report",
     "one self-contained HTML page to hand over: the file's SHA-1 and SHA-256, the recording's "
     "own facts, the signature's verdict with the key's fingerprint, the watermark timeline and "
     "fragments (default OUT: FILE.html)",
     Define, RunReport, "rovik report rec.wav --key alice.key -o rec-report.html",
     "0    the page was written (whatever its verdicts)\n"
     "2    a wrong command line\n"
     "3    the recording or the key file could not be read, or OUT.html exists\n"
     "     already (without --force)\n"
     "130  interrupted by Ctrl+C"}};

} // namespace

} // namespace rovik::cli
