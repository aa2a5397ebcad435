/*
 * Builds a one-table .docx in memory and packs it with libzip, and reads the first table of a
 * .docx back. SalvarTabela gets the document XML from documentoWord, adds it with two fixed
 * package parts to a temporary archive and renames the result into place. LerTabela goes the other
 * way: lerParte unpacks the document part and a stream reader collects cell texts and font sizes.
 * Both directions rely on the namespace kW and on sizes in half points, so a change to one side
 * has to be matched in the other.
 */
#include "platform/word/DocumentoWord.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <zip.h>

namespace word {

namespace {

// Gives each part its content type: by extension for .rels and .xml, by name for the main
// document. The names here and in kRelacoes have to match the ones SalvarTabela adds.
const char* const kTiposConteudo =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" "
    "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "</Types>";

const char* const kRelacoes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
    "Target=\"word/document.xml\"/>"
    "</Relationships>";

const QString kW = QStringLiteral("http://schemas.openxmlformats.org/wordprocessingml/2006/main");

void celulaWord(QXmlStreamWriter& x, const QString& texto, double pontos, int largura)
{
    x.writeStartElement(kW, QStringLiteral("tc"));
    x.writeStartElement(kW, QStringLiteral("tcPr"));
    x.writeEmptyElement(kW, QStringLiteral("tcW"));
    x.writeAttribute(kW, QStringLiteral("w"), QString::number(largura));
    x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("dxa"));
    // Ends tcPr: tcW was written as an empty element and needs no end of its own. The same goes
    // for sz inside rPr below.
    x.writeEndElement();
    x.writeStartElement(kW, QStringLiteral("p"));
    x.writeStartElement(kW, QStringLiteral("r"));
    x.writeStartElement(kW, QStringLiteral("rPr"));
    x.writeEmptyElement(kW, QStringLiteral("sz"));
    // The format counts sz in half points: 10.5 points go out as "21". LerTabela halves the value
    // again.
    x.writeAttribute(kW, QStringLiteral("val"), QString::number(qRound(pontos * 2)));
    x.writeEndElement();
    x.writeStartElement(kW, QStringLiteral("t"));
    // Without it a word processor may drop spaces at the ends of the text.
    x.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
    x.writeCharacters(texto);
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndElement();
}

QByteArray documentoWord(const QList<Paragrafo>& paragrafos, int colunas)
{
    QByteArray xml;
    QXmlStreamWriter x(&xml);
    x.writeStartDocument(QStringLiteral("1.0"), true);
    x.writeNamespace(kW, QStringLiteral("w"));
    x.writeStartElement(kW, QStringLiteral("document"));
    x.writeStartElement(kW, QStringLiteral("body"));
    x.writeStartElement(kW, QStringLiteral("tbl"));
    x.writeStartElement(kW, QStringLiteral("tblPr"));
    x.writeEmptyElement(kW, QStringLiteral("tblW"));
    // With type pct the width is in fiftieths of a percent, so 5000 is the full text width.
    x.writeAttribute(kW, QStringLiteral("w"), QStringLiteral("5000"));
    x.writeAttribute(kW, QStringLiteral("type"), QStringLiteral("pct"));
    x.writeStartElement(kW, QStringLiteral("tblBorders"));
    for (const char* lado : {"top", "left", "bottom", "right", "insideH", "insideV"}) {
        x.writeEmptyElement(kW, QString::fromLatin1(lado));
        x.writeAttribute(kW, QStringLiteral("val"), QStringLiteral("single"));
        x.writeAttribute(kW, QStringLiteral("sz"), QStringLiteral("4"));
    }
    x.writeEndElement();
    x.writeEndElement();
    // An A4 page's text width (about 9,000 twips) shared by the columns.
    const int largura = 9000 / std::max(1, colunas);
    // The grid repeats the width the cells get in tcW. The division drops the remainder: 7 columns
    // get 1285 twips each, 8995 together.
    x.writeStartElement(kW, QStringLiteral("tblGrid"));
    for (int i = 0; i < colunas; ++i) {
        x.writeEmptyElement(kW, QStringLiteral("gridCol"));
        x.writeAttribute(kW, QStringLiteral("w"), QString::number(largura));
    }
    x.writeEndElement();
    for (const Paragrafo& p : paragrafos) {
        QStringList partes = p.texto.split(u'\t');
        // With 3 columns, the parts a, b, c and d become "a", "b" and "c d": the surplus is joined
        // with spaces.
        if (partes.size() > colunas) {
            const QStringList resto = partes.mid(colunas - 1);
            partes = partes.mid(0, colunas - 1);
            partes << resto.join(u' ');
        }
        x.writeStartElement(kW, QStringLiteral("tr"));
        // value(i) gives an empty text past the end, so a short row still gets all its cells.
        for (int i = 0; i < colunas; ++i) celulaWord(x, partes.value(i), p.pontos, largura);
        x.writeEndElement();
    }
    x.writeEndElement();   // tbl
    x.writeEmptyElement(kW, QStringLiteral("p"));
    // The section properties have to be the last child of body. The margins leave 11906 - 2 * 1418
    // = 9070 twips of text, enough for the 9000 shared by the columns.
    x.writeStartElement(kW, QStringLiteral("sectPr"));
    x.writeEmptyElement(kW, QStringLiteral("pgSz"));
    x.writeAttribute(kW, QStringLiteral("w"), QStringLiteral("11906"));
    x.writeAttribute(kW, QStringLiteral("h"), QStringLiteral("16838"));
    x.writeEmptyElement(kW, QStringLiteral("pgMar"));
    for (const char* m : {"top", "right", "bottom", "left"}) x.writeAttribute(kW, QString::fromLatin1(m), QStringLiteral("1418"));
    x.writeEndElement();
    x.writeEndElement();   // body
    x.writeEndElement();   // document
    x.writeEndDocument();
    return xml;
}

bool adicionarParte(zip_t* z, const char* nome, const QByteArray& dados)
{
    // libzip reads the buffer when the archive is closed and frees its copy.
    void* copia = malloc(size_t(dados.size()));
    if (!copia) return false;
    memcpy(copia, dados.constData(), size_t(dados.size()));
    zip_source_t* s = zip_source_buffer(z, copia, zip_uint64_t(dados.size()), 1);
    if (!s) {
        free(copia);
        return false;
    }
    // A source that was not added still belongs to this function, and freeing it frees the copy
    // too. Once added, the archive owns both.
    if (zip_file_add(z, nome, s, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        zip_source_free(s);
        return false;
    }
    return true;
}

QByteArray lerParte(const QString& caminho, const char* nome)
{
    int erro = 0;
    zip_t* z = zip_open(QFile::encodeName(caminho).constData(), ZIP_RDONLY, &erro);
    if (!z) return {};
    QByteArray dados;
    if (zip_file_t* f = zip_fopen(z, nome, 0)) {
        char buf[8192];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0) dados.append(buf, qsizetype(n));
        zip_fclose(f);
    }
    zip_close(z);
    return dados;
}

}

bool SalvarTabela(const QString& caminho, const QList<Paragrafo>& paragrafos, int colunas, QString* erro)
{
    const QString temporario = caminho + QStringLiteral(".tmp");
    QFile::remove(temporario);
    int codigo = 0;
    zip_t* z = zip_open(QFile::encodeName(temporario).constData(), ZIP_CREATE | ZIP_TRUNCATE, &codigo);
    // Returns false so that a failure can leave with "return falhou()". An open handle has to be
    // closed or discarded before the call, since the temporary file is removed here.
    const auto falhou = [&] {
        if (erro) *erro = QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QFileInfo(caminho).fileName());
        QFile::remove(temporario);
        return false;
    };
    if (!z) return falhou();
    const bool ok = adicionarParte(z, "[Content_Types].xml", QByteArray(kTiposConteudo)) &&
                    adicionarParte(z, "_rels/.rels", QByteArray(kRelacoes)) &&
                    adicionarParte(z, "word/document.xml", documentoWord(paragrafos, colunas));
    if (!ok) {
        zip_discard(z);
        return falhou();
    }
    // The parts reach the disk here, so a full disk shows up now. A failed zip_close leaves the
    // handle open, hence the zip_discard.
    if (zip_close(z) != 0) {
        zip_discard(z);
        return falhou();
    }
    // QFile::rename does not replace an existing file, so the old one goes first, once the new one
    // is complete.
    QFile::remove(caminho);
    if (!QFile::rename(temporario, caminho)) return falhou();
    return true;
}

QList<LinhaLida> LerTabela(const QString& caminho)
{
    QList<LinhaLida> linhas;
    QXmlStreamReader x(lerParte(caminho, "word/document.xml"));
    int tabelas = 0;
    QString texto;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const auto n = x.name();
            if (n == u"tbl") ++tabelas;
            if (tabelas != 1) continue;
            // A cell's text gathers over its runs and is stored at the end of tc. The size is
            // taken while the row still has 0, so the first nonzero sz counts: "24" gives 12
            // points.
            if (n == u"tr") linhas.append(LinhaLida{});
            else if (n == u"tc") texto.clear();
            else if (n == u"t") texto += x.readElementText();
            else if (n == u"sz" && !linhas.isEmpty() && linhas.last().pontos == 0)
                linhas.last().pontos = x.attributes().value(kW, QStringLiteral("val")).toDouble() / 2;
        } else if (x.isEndElement()) {
            if (x.name() == u"tc" && tabelas == 1 && !linhas.isEmpty()) linhas.last().celulas << texto;
            if (x.name() == u"tbl" && tabelas == 1) break;
        }
    }
    return linhas;
}

}
