/*
 * Reads and edits the first worksheet of .xlsx packages. Both directions open the archive, follow
 * the workbook and its relations to the sheet's part, and load that part into memory. Reading
 * streams its XML into a Planilha and resolves shared string indexes. Writing passes the text to
 * MesclaPlanilha, which copies it by character offset and splices in the new cells, and the
 * archive on disk changes only when zip_close succeeds. The merge is a single forward pass that
 * relies on Celulas being sorted by row and column.
 */
#include "platform/office/PlanilhaXlsx.h"

#include <QDesktopServices>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <zip.h>

#include <cmath>
#include <memory>

namespace office {

namespace {


// zip_discard drops pending changes, so every early return leaves the file on disk as it was.
// Saving needs an explicit zip_close, followed by release().
struct FecharZip {
    void operator()(zip_t* z) const
    {
        if (z) zip_discard(z);
    }
};
using ZipAberto = std::unique_ptr<zip_t, FecharZip>;

// modo goes straight to zip_open: ZIP_RDONLY for the readers, 0 for the writer. On failure the
// returned pointer is null and *erro is set.
ZipAberto abrirPacote(const QString& arquivo, int modo, QString* erro)
{
    int codigo = 0;
    zip_t* z = zip_open(QFile::encodeName(arquivo).constData(), modo, &codigo);
    if (!z && erro) *erro = QStringLiteral("Não foi possível abrir a planilha %1.").arg(arquivo);
    return ZipAberto(z);
}

// The bytes of a part; empty with `existe` false when the package lacks it.
// The size the package's directory declares is checked, never trusted for
// memory: a damaged file may declare 1.5 GB for a part of a few hundred
// bytes. The part is read as it comes, up to kMaxParte, and refused when
// what came differs from what was declared.
constexpr qsizetype kMaxParte = 100 * 1024 * 1024;
QByteArray lerParte(zip_t* z, const QString& nome, bool* existe = nullptr)
{
    if (existe) *existe = false;
    const QByteArray n = nome.toUtf8();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(z, n.constData(), 0, &st) != 0) return {};
    // An early refusal from the declared size; when no size is declared, the limit inside the loop
    // works alone.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > zip_uint64_t(kMaxParte)) return {};
    zip_file_t* f = zip_fopen(z, n.constData(), 0);
    if (!f) return {};
    QByteArray dados;
    char bloco[65536];
    for (;;) {
        const zip_int64_t lidos = zip_fread(f, bloco, sizeof bloco);
        if (lidos == 0) break;
        if (lidos < 0 || dados.size() + lidos > kMaxParte) {
            zip_fclose(f);
            return {};
        }
        dados.append(bloco, qsizetype(lidos));
    }
    zip_fclose(f);
    if ((st.valid & ZIP_STAT_SIZE) && zip_uint64_t(dados.size()) != st.size) return {};
    // Set only after a complete read, so an oversized or damaged part looks to the caller like a
    // missing one.
    if (existe) *existe = true;
    return dados;
}

// A target of the workbook's relations, as a path inside the package.
QString caminhoAlvo(const QString& alvo)
{
    // A target with a leading slash counts from the package root, and entry names in the zip carry
    // no such slash.
    if (alvo.startsWith(u'/')) return alvo.mid(1);
    // Other targets are relative to the folder of workbook.xml: "worksheets/sheet1.xml" becomes
    // "xl/worksheets/sheet1.xml", and "../a/b.xml" becomes "a/b.xml".
    QString c = QStringLiteral("xl/") + alvo;
    // "../" never leaves the package root.
    QStringList partes;
    for (const QString& p : c.split(u'/')) {
        if (p == u"..") {
            if (!partes.isEmpty()) partes.removeLast();
        } else if (p != u"." && !p.isEmpty()) {
            partes << p;
        }
    }
    return partes.join(u'/');
}

// Works in two lookups: the first sheet element in workbook.xml gives a relation id, and the
// relations part maps that id to a target path. The part's file name says nothing about which
// sheet comes first.
QString caminhoPrimeira(zip_t* z, QString* erro)
{
    const auto falha = [erro] {
        if (erro) *erro = QStringLiteral("A planilha não tem a estrutura esperada de uma pasta de trabalho do Excel.");
        return QString();
    };
    bool existe = false;
    QXmlStreamReader livro(lerParte(z, QStringLiteral("xl/workbook.xml"), &existe));
    if (!existe) return falha();
    QString id;
    while (!livro.atEnd() && id.isEmpty()) {
        if (livro.readNext() == QXmlStreamReader::StartElement && livro.name() == u"sheet") {
            // name() leaves out the namespace prefix, so "r:id" matches under any prefix, while
            // "sheetId" does not.
            for (const QXmlStreamAttribute& a : livro.attributes())
                if (a.name() == u"id") id = a.value().toString();
        }
    }
    if (id.isEmpty()) return falha();
    QXmlStreamReader rels(lerParte(z, QStringLiteral("xl/_rels/workbook.xml.rels"), &existe));
    if (!existe) return falha();
    while (!rels.atEnd()) {
        if (rels.readNext() == QXmlStreamReader::StartElement && rels.name() == u"Relationship"
            && rels.attributes().value(QStringLiteral("Id")) == id)
            return caminhoAlvo(rels.attributes().value(QStringLiteral("Target")).toString());
    }
    return falha();
}

// Cells refer to these texts by index, so every si element adds one entry, even an empty one;
// skipping any would shift all later texts. A package without this part gives an empty list.
QStringList textosCompartilhados(zip_t* z)
{
    QStringList r;
    QXmlStreamReader x(lerParte(z, QStringLiteral("xl/sharedStrings.xml")));
    QString atual;
    bool dentro = false;
    int profundidadeRph = 0;
    while (!x.atEnd()) {
        switch (x.readNext()) {
        case QXmlStreamReader::StartElement:
            if (x.name() == u"si") {
                dentro = true;
                atual.clear();
            } else if (x.name() == u"rPh") {
                ++profundidadeRph;   // phonetic runs are not part of the text
            } else if (dentro && x.name() == u"t" && profundidadeRph == 0) {
                // Formatted text is split into runs, each with its own t element; they are joined,
                // so "ab" and "c" give "abc".
                atual += x.readElementText();
            }
            break;
        case QXmlStreamReader::EndElement:
            if (x.name() == u"si") {
                r << atual;
                dentro = false;
            } else if (x.name() == u"rPh") {
                --profundidadeRph;
            }
            break;
        default: break;
        }
    }
    return r;
}

// Reads the whole <c> element the reader stands on. A cell without a type,
// or of type "n", holds a number.
QString textoCelula(QXmlStreamReader& x, const QString& tipo, const QStringList& compartilhados, bool* numero)
{
    *numero = false;
    QString valor, inline_;
    // The condition itself advances the reader. atEnd() ends the loop when the document breaks off
    // inside the cell.
    while (!(x.readNext() == QXmlStreamReader::EndElement && x.name() == u"c") && !x.atEnd()) {
        if (x.tokenType() != QXmlStreamReader::StartElement) continue;
        // Only the stored value is taken; the formula text of a calculated cell is passed over.
        if (x.name() == u"v") valor = x.readElementText();
        else if (x.name() == u"t") inline_ += x.readElementText();
    }
    if (tipo == u"s") {
        bool ok = false;
        const int i = valor.toInt(&ok);
        // An index outside the list gives an empty text, which LerPrimeiraPlanilha leaves out of
        // the sheet.
        return ok && i >= 0 && i < compartilhados.size() ? compartilhados[i] : QString();
    }
    if (tipo == u"inlineStr") return inline_;
    if (tipo.isEmpty() || tipo == u"n") {
        bool ok = false;
        const double d = valor.toDouble(&ok);
        if (ok && std::isfinite(d)) {
            *numero = true;
            // Rewrites the stored notation, so "1.5E3" becomes "1500". A value that does not parse
            // as a finite number falls through and is returned as text.
            return TextoNumeroCelula(d);
        }
    }
    return valor;
}

}

// The 'f' format rules out exponents and the shortest precision avoids padding: 0.00001 stays
// "0.00001". Negative zero would otherwise show its sign.
QString TextoNumeroCelula(double d)
{
    QString t = QString::number(d, 'f', QLocale::FloatingPointShortest);
    if (t == u"-0") t = QStringLiteral("0");
    return t;
}

// Base 26 without a zero digit, hence the subtraction of 1 at each step: 28 gives 27 % 26 = 1,
// "B", then 27 / 26 = 1 gives "A", so "AB". Zero or less gives an empty text.
QString LetrasColuna(int coluna)
{
    QString r;
    while (coluna > 0) {
        const int resto = (coluna - 1) % 26;
        r.prepend(QChar(u'A' + resto));
        coluna = (coluna - 1) / 26;
    }
    return r;
}

// The inverse of LetrasColuna, in either letter case: "AB12" gives 1 * 26 + 2 = 28 and row 12.
// Both outputs are overwritten even when the result is false, so callers pass temporaries.
bool LerReferencia(const QString& referencia, int& linha, int& coluna)
{
    int i = 0;
    coluna = 0;
    while (i < referencia.size() && referencia[i].isLetter() && referencia[i].unicode() < 128) {
        coluna = coluna * 26 + (referencia[i].toUpper().unicode() - u'A' + 1);
        ++i;
    }
    bool ok = false;
    linha = referencia.mid(i).toInt(&ok);
    // toInt() would accept a leading plus sign, so "B+7" is refused explicitly; a negative row
    // fails the test above zero.
    return i > 0 && ok && linha > 0 && coluna > 0 && !referencia.mid(i).startsWith(u'+');
}

int Planilha::ultimaLinha() const
{
    // Keys sort by row first, so the last key holds the highest row.
    return celulas.isEmpty() ? 0 : celulas.lastKey().first;
}

QString CaminhoPrimeiraPlanilha(const QString& arquivo, QString* erro)
{
    ZipAberto z = abrirPacote(arquivo, ZIP_RDONLY, erro);
    if (!z) return {};
    return caminhoPrimeira(z.get(), erro);
}

Planilha LerPrimeiraPlanilha(const QString& arquivo, QString* erro)
{
    Planilha p;
    ZipAberto z = abrirPacote(arquivo, ZIP_RDONLY, erro);
    if (!z) return p;
    const QString caminho = caminhoPrimeira(z.get(), erro);
    if (caminho.isEmpty()) return p;
    const QStringList compartilhados = textosCompartilhados(z.get());
    QXmlStreamReader x(lerParte(z.get(), caminho));
    int linha = 0, coluna = 0;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement) continue;
        if (x.name() == u"row") {
            const int r = x.attributes().value(QStringLiteral("r")).toInt();
            // The row number is optional in the file; a row without one follows the previous row,
            // so after row 5 comes 6.
            linha = r > 0 ? r : linha + 1;
            coluna = 0;
        } else if (x.name() == u"c") {
            int l = 0, c = 0;
            // A valid reference sets the row as well as the column. Without one, the cell takes
            // the column after the previous cell, or column 1 at the start of a row.
            if (LerReferencia(x.attributes().value(QStringLiteral("r")).toString(), l, c)) {
                linha = l;
                coluna = c;
            } else {
                ++coluna;
            }
            bool numero = false;
            const QString texto =
                textoCelula(x, x.attributes().value(QStringLiteral("t")).toString(), compartilhados, &numero);
            if (!texto.isEmpty()) {
                // If a position occurs twice the last text wins, and numeros is updated to match
                // it.
                p.celulas.insert({linha, coluna}, texto);
                if (numero) p.numeros.insert({linha, coluna});
                else p.numeros.remove({linha, coluna});
            }
        }
    }
    // Cells read before the error are dropped, so the caller never gets half a sheet.
    if (x.hasError()) {
        if (erro) *erro = QStringLiteral("A planilha %1 está danificada: %2").arg(arquivo, x.errorString());
        return {};
    }
    return p;
}

namespace {

// The sheet being rewritten: the input text, how far it was copied, and
// the cells still to write.
class MesclaPlanilha {
public:
    // Keeps references to both arguments, which must outlive the object. The 64 characters per
    // cell are only a memory reserve, not a limit.
    MesclaPlanilha(const QString& entrada, const Celulas& celulas) : m_in(entrada), m_celulas(celulas)
    {
        m_resto = m_celulas.constBegin();
        m_saida.reserve(entrada.size() + celulas.size() * 64);
    }

    QString executar(QString* erro);

private:
    // Copies the input not yet handled, up to posicao; an earlier position does nothing. Assigning
    // m_pos directly, as executar does, instead drops the input in between.
    void copiarAte(qint64 posicao)
    {
        if (posicao > m_pos) m_saida += QStringView(m_in).mid(m_pos, posicao - m_pos);
        m_pos = std::max(m_pos, posicao);
    }
    void escreverCelula(int linha, int coluna, const QString& texto, const QString& estilo)
    {
        QXmlStreamWriter w(&m_saida);
        w.writeStartElement(QStringLiteral("c"));
        w.writeAttribute(QStringLiteral("r"), LetrasColuna(coluna) + QString::number(linha));
        if (!estilo.isEmpty()) w.writeAttribute(QStringLiteral("s"), estilo);
        // Inline text leaves the shared strings part untouched. Every new cell is stored as text,
        // even one that looks like a number.
        w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
        w.writeStartElement(QStringLiteral("is"));
        w.writeStartElement(QStringLiteral("t"));
        // Without this attribute, spaces at either end of the text may be lost when the sheet is
        // read.
        if (texto != texto.trimmed()) w.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
        w.writeCharacters(texto);
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndElement();
    }
    // The new cells of row `linha` before column `antesDe` (0: all of them).
    void celulasDaLinha(int linha, int antesDe)
    {
        // m_resto only moves forward, so each new cell is written once.
        while (m_resto != m_celulas.constEnd() && m_resto.key().first == linha
               && (antesDe == 0 || m_resto.key().second < antesDe)) {
            escreverCelula(linha, m_resto.key().second, m_resto.value(), {});
            ++m_resto;
        }
    }
    // Whole new rows before row `antesDe` (0: all that remain).
    void linhasNovas(int antesDe)
    {
        while (m_resto != m_celulas.constEnd() && (antesDe == 0 || m_resto.key().first < antesDe)) {
            const int linha = m_resto.key().first;
            m_saida += QStringLiteral("<row r=\"%1\">").arg(linha);
            // Moves m_resto past this row, which is what lets the loop end.
            celulasDaLinha(linha, 0);
            m_saida += QStringLiteral("</row>");
        }
    }
    // The area starts at A1 and grows from the old one's last corner: "B2:C5" with a new cell at
    // row 7, column 2 becomes "A1:C7". If the old reference cannot be read, only the new cells
    // count.
    QString dimensao(const QString& antiga) const
    {
        int maxLinha = 1, maxColuna = 1;
        const QStringList partes = antiga.split(u':');
        int l = 0, c = 0;
        if (LerReferencia(partes.value(partes.size() - 1), l, c)) {
            maxLinha = l;
            maxColuna = c;
        }
        for (auto it = m_celulas.constBegin(); it != m_celulas.constEnd(); ++it) {
            maxLinha = std::max(maxLinha, it.key().first);
            maxColuna = std::max(maxColuna, it.key().second);
        }
        return QStringLiteral("A1:") + LetrasColuna(maxColuna) + QString::number(maxLinha);
    }

    const QString& m_in;
    const Celulas& m_celulas;
    // The first new cell not yet written.
    Celulas::const_iterator m_resto;
    QString m_saida;
    // Offset in m_in up to which the input has been copied or deliberately dropped.
    qint64 m_pos = 0;
};

// Walks the XML tokens and keeps each one's start and end offsets in the input. Unchanged text is
// copied in stretches, and new content goes in at token boundaries. With B2 in the sheet and A2
// and C2 new, A2 is written on reaching B2 and C2 on reaching the row's end tag.
QString MesclaPlanilha::executar(QString* erro)
{
    QXmlStreamReader x(m_in);
    qint64 fimAnterior = 0;
    bool emDados = false;
    int linhaAtual = 0, colunaAtual = 0;
    bool linhaComNovas = false;
    while (!x.atEnd()) {
        const QXmlStreamReader::TokenType tipo = x.readNext();
        // A token starts where the previous one ended. After each skipCurrentElement() fimAnterior
        // must therefore be refreshed, or the next token would seem to start inside the skipped
        // element.
        const qint64 inicio = fimAnterior;
        const qint64 fim = x.characterOffset();
        fimAnterior = fim;
        if (tipo == QXmlStreamReader::StartElement) {
            const QStringView nome = x.name();
            if (nome == u"dimension" && !m_celulas.isEmpty()) {
                const QString antiga = x.attributes().value(QStringLiteral("ref")).toString();
                copiarAte(inicio);
                x.skipCurrentElement();
                fimAnterior = x.characterOffset();
                m_pos = fimAnterior;
                m_saida += QStringLiteral("<dimension ref=\"%1\"/>").arg(dimensao(antiga));
            } else if (nome == u"sheetData") {
                const QStringView marca = QStringView(m_in).mid(inicio, fim - inicio);
                // The reader reports "<sheetData/>" as a start and an end, like the long form, so
                // the raw text has to tell them apart.
                if (marca.endsWith(u"/>")) {
                    // An empty sheet: the whole data block is new.
                    copiarAte(inicio);
                    m_pos = fim;
                    m_saida += QStringLiteral("<sheetData>");
                    linhasNovas(0);
                    m_saida += QStringLiteral("</sheetData>");
                    x.skipCurrentElement();
                    fimAnterior = x.characterOffset();
                    m_pos = fimAnterior;
                } else {
                    emDados = true;
                }
            } else if (emDados && nome == u"row") {
                const int r = x.attributes().value(QStringLiteral("r")).toInt();
                linhaAtual = r > 0 ? r : linhaAtual + 1;
                colunaAtual = 0;
                copiarAte(inicio);
                linhasNovas(linhaAtual);
                // linhasNovas has just written the new rows before this one, so comparing the next
                // pending cell's row is enough.
                linhaComNovas = m_resto != m_celulas.constEnd() && m_resto.key().first == linhaAtual;
                if (linhaComNovas) {
                    // The row's tag without its span hint (the new cells may lie outside it).
                    QString marca = m_in.mid(inicio, fim - inicio);
                    static const QRegularExpression spans(QStringLiteral("\\s+spans\\s*=\\s*\"[^\"]*\""));
                    marca.remove(spans);
                    m_pos = fim;
                    // A self-closing row has to be opened to take cells: <row r="3"/> becomes <row
                    // r="3">, the cells, then </row>.
                    if (marca.endsWith(QStringLiteral("/>"))) {
                        marca.chop(2);
                        m_saida += marca.trimmed() + u'>';
                        celulasDaLinha(linhaAtual, 0);
                        m_saida += QStringLiteral("</row>");
                        x.skipCurrentElement();
                        fimAnterior = x.characterOffset();
                        m_pos = fimAnterior;
                        linhaComNovas = false;
                    } else {
                        m_saida += marca;
                    }
                } else {
                    // m_pos does not move here, so a later copiarAte copies the row in full.
                    x.skipCurrentElement();   // copied as it stands
                    fimAnterior = x.characterOffset();
                }
            } else if (emDados && linhaComNovas && nome == u"c") {
                int l = 0, c = 0;
                if (LerReferencia(x.attributes().value(QStringLiteral("r")).toString(), l, c)) colunaAtual = c;
                else ++colunaAtual;
                copiarAte(inicio);
                // New cells for columns left of this one go in first, which keeps the row in
                // column order.
                celulasDaLinha(linhaAtual, colunaAtual);
                // The old element is dropped whole, including any formula; only its style index
                // passes to the new cell.
                if (m_resto != m_celulas.constEnd() && m_resto.key() == Posicao(linhaAtual, colunaAtual)) {
                    const QString estilo = x.attributes().value(QStringLiteral("s")).toString();
                    escreverCelula(linhaAtual, colunaAtual, m_resto.value(), estilo);
                    ++m_resto;
                    x.skipCurrentElement();
                    fimAnterior = x.characterOffset();
                    m_pos = fimAnterior;
                }
            }
        } else if (tipo == QXmlStreamReader::EndElement) {
            if (emDados && x.name() == u"row") {
                if (linhaComNovas) {
                    copiarAte(inicio);
                    // Cells to the right of the last existing one go just before the row's end
                    // tag.
                    celulasDaLinha(linhaAtual, 0);
                }
                linhaComNovas = false;
            } else if (emDados && x.name() == u"sheetData") {
                copiarAte(inicio);
                // Rows below the last existing one go just before the end of the data block.
                linhasNovas(0);
                emDados = false;
            }
        }
    }
    if (x.hasError()) {
        if (erro) *erro = QStringLiteral("A planilha está danificada: %1").arg(x.errorString());
        return {};
    }
    copiarAte(m_in.size());
    return m_saida;
}

}

QByteArray EscreverNaPlanilha(const QByteArray& xmlPlanilha, const Celulas& celulas, QString* erro)
{
    const QString entrada = QString::fromUtf8(xmlPlanilha);
    MesclaPlanilha m(entrada, celulas);
    QString e;
    const QString saida = m.executar(&e);
    // Failure is judged by a local message, so it is noticed even when the caller passes a null
    // erro.
    if (!e.isEmpty()) {
        if (erro) *erro = e;
        return {};
    }
    return saida.toUtf8();
}

bool EscreverPrimeiraPlanilha(const QString& arquivo, const Celulas& celulas, QString* erro)
{
    ZipAberto z = abrirPacote(arquivo, 0, erro);
    if (!z) return false;
    const QString caminho = caminhoPrimeira(z.get(), erro);
    if (caminho.isEmpty()) return false;
    bool existe = false;
    const QByteArray antes = lerParte(z.get(), caminho, &existe);
    if (!existe) {
        if (erro) *erro = QStringLiteral("A planilha não tem a estrutura esperada de uma pasta de trabalho do Excel.");
        return false;
    }
    // The buffer must live until the archive is closed.
    const QByteArray depois = EscreverNaPlanilha(antes, celulas, erro);
    // On failure EscreverNaPlanilha has already filled *erro.
    if (depois.isEmpty()) return false;
    // The final 0 leaves the buffer owned by depois, so libzip does not free it.
    zip_source_t* fonte = zip_source_buffer(z.get(), depois.constData(), zip_uint64_t(depois.size()), 0);
    const QByteArray nome = caminho.toUtf8();
    if (!fonte || zip_file_add(z.get(), nome.constData(), fonte, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
        // libzip takes over the source only when zip_file_add succeeds; after a failure it must be
        // freed here.
        if (fonte) zip_source_free(fonte);
        if (erro) *erro = QStringLiteral("Não foi possível gravar a planilha %1.").arg(arquivo);
        return false;
    }
    // The package is written at this point. If that fails the archive stays open, and the deleter
    // still discards it.
    if (zip_close(z.get()) != 0) {
        if (erro) *erro = QStringLiteral("Não foi possível gravar a planilha %1.").arg(arquivo);
        return false;
    }
    // A successful zip_close has already freed the handle; without release() the deleter would
    // free it again.
    z.release();
    return true;
}

// The returned reference is to a process-wide function, so a replacement stays in force until
// another is assigned.
std::function<bool(const QString&)>& AbridorArquivos()
{
    static std::function<bool(const QString&)> abridor = [](const QString& arquivo) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(arquivo));
    };
    return abridor;
}

bool AbrirNoAplicativo(const QString& arquivo)
{
    // Calling an emptied std::function throws std::bad_function_call, so a replacement must be
    // callable.
    return AbridorArquivos()(arquivo);
}

}
