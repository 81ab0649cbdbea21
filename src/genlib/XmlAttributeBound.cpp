#include "genlib/XmlAttributeBound.h"
#include <QStringDecoder>
#include <expat.h>
#include <functional>
#include <memory>

namespace XmlAttributeBound {

namespace {

struct TCount {
    XML_Parser Parser = nullptr;
    qint64 PerElement = 0, Total = 0, All = 0;
    TFault Fault;
    QByteArray Unknown; // an encoding the parser left to us, by the name the file gives
};

void Stop(TCount &C, bool InOneElement)
{
    C.Fault.Found = true;
    C.Fault.InOneElement = InOneElement;
    C.Fault.Line = qint64(XML_GetCurrentLineNumber(C.Parser));
    C.Fault.Column = qint64(XML_GetCurrentColumnNumber(C.Parser)) + 1;
    XML_StopParser(C.Parser, XML_FALSE);
}

void XMLCALL Start(void *Data, const XML_Char *, const XML_Char **Atts)
{
    auto &C = *static_cast<TCount *>(Data);
    qint64 N = 0;
    while (Atts[2 * N])
        ++N;
    if (N > C.PerElement)
        return Stop(C, true);
    C.All += N;
    if (C.All > C.Total)
        Stop(C, false);
}

// An encoding the parser does not know itself: a single-byte one is mapped byte by
// byte through Qt's decoder; any other is decoded by Qt for a second pass.
int XMLCALL UnknownEncoding(void *Data, const XML_Char *Name, XML_Encoding *Info)
{
    auto &C = *static_cast<TCount *>(Data);
    C.Unknown = QByteArray(Name);
    QStringDecoder Probe(Name, QStringConverter::Flag::Stateless);
    if (!Probe.isValid())
        return XML_STATUS_ERROR;
    for (int B = 0; B < 256; ++B) {
        const char Byte = char(B);
        const QString Ch = Probe.decode(QByteArrayView(&Byte, 1));
        if (Probe.hasError() || Ch.size() != 1 || Ch.at(0) == QChar::ReplacementCharacter || Ch.at(0).isSurrogate())
            return XML_STATUS_ERROR;
        Info->map[B] = Ch.at(0).unicode();
    }
    Info->data = nullptr;
    Info->convert = nullptr;
    Info->release = nullptr;
    C.Unknown.clear();
    return XML_STATUS_OK;
}

struct TParserFree {
    void operator()(XML_Parser P) const { XML_ParserFree(P); }
};

// One pass over Data; Override names the encoding to read it in (null: as the file says).
bool Pass(TCount &C, const XML_Char *Override, const std::function<bool(XML_Parser)> &Parse)
{
    std::unique_ptr<XML_ParserStruct, TParserFree> P(XML_ParserCreate(Override));
    if (!P)
        return false;
    C.Parser = P.get();
    C.All = 0;
    XML_SetUserData(C.Parser, &C);
    XML_SetStartElementHandler(C.Parser, Start);
    XML_SetUnknownEncodingHandler(C.Parser, UnknownEncoding, &C);
    // Entities of a document type stay unexpanded beyond the parser's own limits,
    // and nothing outside the file is read.
    XML_SetParamEntityParsing(C.Parser, XML_PARAM_ENTITY_PARSING_NEVER);
    const bool Done = Parse(C.Parser);
    C.Parser = nullptr;
    return Done;
}

} // namespace

TFault Check(const QByteArray &Data, qint64 PerElement, qint64 Total)
{
    TCount C;
    C.PerElement = PerElement;
    C.Total = Total;
    constexpr qsizetype Piece = 1 << 20;
    const bool Read = Pass(C, nullptr, [&](XML_Parser P) {
        for (qsizetype At = 0; At < Data.size(); At += Piece) {
            const int Len = int(qMin(Piece, Data.size() - At));
            if (XML_Parse(P, Data.constData() + At, Len, XML_FALSE) != XML_STATUS_OK)
                return false;
        }
        return XML_Parse(P, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
    });
    if (Read || C.Fault.Found || C.Unknown.isEmpty())
        return C.Fault;
    // A multi-byte encoding the parser does not know: Qt decodes the text piece by
    // piece and the parser reads it as UTF-8.
    QStringDecoder Decoder(C.Unknown.constData());
    if (!Decoder.isValid())
        return C.Fault;
    C.Unknown.clear();
    Pass(C, "UTF-8", [&](XML_Parser P) {
        for (qsizetype At = 0; At < Data.size(); At += Piece) {
            const QByteArray Utf8 = QString(Decoder.decode(QByteArrayView(Data.constData() + At, qMin(Piece, Data.size() - At)))).toUtf8();
            if (XML_Parse(P, Utf8.constData(), int(Utf8.size()), XML_FALSE) != XML_STATUS_OK)
                return false;
        }
        return XML_Parse(P, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
    });
    return C.Fault;
}

}
