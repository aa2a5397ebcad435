/*
 * Turns the bytes of a bank statement into checked lines. `LerExtrato` decodes the whole text and
 * walks it once, gathering the raw tag texts and their line numbers in one open block. When the
 * block ends, `fecharBlocoExtrato` checks date, amount and cheque number in that order and
 * converts them. The first failure stops the reading and leaves an error and no lines.
 */
#include "finance/ExtratoBancario.h"

#include "platform/base/Cp1252.h"

#include <QRegularExpression>

namespace finance::extrato {

namespace {

// "&amp;" and its kin, numeric references too; an "&" that starts no known
// entity stays as it is (banks write "Amazon & Cloud" bare).
QString decodificarEntidadesExtrato(const QString& s)
{
    if (!s.contains(u'&')) return s;
    QString r;
    r.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            r += s[i];
            continue;
        }
        const int fim = s.indexOf(u';', i + 1);
        // A ";" further than ten characters away belongs to later text, not to this "&". The
        // longest numeric form, "&#x10FFFF;", has it nine away and still fits.
        if (fim < 0 || fim - i > 10) {
            r += s[i];
            continue;
        }
        const QString nome = s.mid(i + 1, fim - i - 1);
        QString troca;
        if (nome == u"amp") troca = QStringLiteral("&");
        else if (nome == u"lt") troca = QStringLiteral("<");
        else if (nome == u"gt") troca = QStringLiteral(">");
        else if (nome == u"quot") troca = QStringLiteral("\"");
        else if (nome == u"apos") troca = QStringLiteral("'");
        else if (nome == u"nbsp") troca = QStringLiteral(" ");
        else if (nome.startsWith(u'#')) {
            bool ok = false;
            // "#x41" is read as hexadecimal and "#65" as decimal, both giving "A". A bad number,
            // zero or a code above 0x10FFFF leaves `troca` empty.
            const uint cp = nome.startsWith(u"#x", Qt::CaseInsensitive) ? nome.mid(2).toUInt(&ok, 16) : nome.mid(1).toUInt(&ok);
            if (ok && cp > 0 && cp <= 0x10FFFF) troca = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
        }
        if (troca.isEmpty()) {
            r += s[i];
            continue;
        }
        r += troca;
        // The loop's own step then passes the ";". What was replaced is not read again, so
        // "&amp;lt;" becomes "&lt;" and not "<".
        i = fim;
    }
    return r;
}

// The raw texts of one open block. An optional without value means the tag was absent, and a line
// number of 0 makes the error name the block's first line instead.
struct BlocoExtrato {
    int linha = 0;
    std::optional<QString> tipo, data, valor, documento, memo;
    int linhaData = 0, linhaValor = 0, linhaDocumento = 0;
};

QString erroLinhaExtrato(int linha, const QString& texto)
{
    return QStringLiteral("Linha %1 do arquivo: %2").arg(linha).arg(texto);
}

// Checks a block and turns it into a statement line; the error otherwise.
std::optional<LinhaExtrato> fecharBlocoExtrato(const BlocoExtrato& b, LeituraExtrato& r)
{
    // Records the error and its line in `r` and hands back the empty optional, so a check can fail
    // in one return.
    const auto falha = [&](int linha, const QString& texto) {
        r.erro = erroLinhaExtrato(linha, texto);
        r.linhaErro = linha;
        return std::nullopt;
    };
    LinhaExtrato l;
    l.linha = b.linha;
    // A missing type or any other type counts as credit; the sign of the amount is not consulted
    // or changed.
    l.debito = b.tipo && b.tipo->startsWith(QStringLiteral("DEBIT"), Qt::CaseInsensitive);
    if (!b.data || b.data->isEmpty()) return falha(b.linhaData ? b.linhaData : b.linha, QStringLiteral("lançamento sem data (DTPOSTED)."));
    static const QRegularExpression oitoDigitos(QStringLiteral("^[0-9]{8}"));
    // Only the day is kept: "20240315120000" gives 15 March 2024. Eight digits that name no day,
    // such as "20240230", pass the pattern but leave the date invalid for the next check.
    if (oitoDigitos.match(*b.data).hasMatch()) l.data = QDate::fromString(b.data->left(8), QStringLiteral("yyyyMMdd"));
    if (!l.data.isValid()) return falha(b.linhaData, QStringLiteral("data inválida \"%1\".").arg(*b.data));
    if (!b.valor || b.valor->isEmpty()) return falha(b.linhaValor ? b.linhaValor : b.linha, QStringLiteral("lançamento sem valor (TRNAMT)."));
    const std::optional<Currency> valor = LerValorExtrato(*b.valor);
    if (!valor) return falha(b.linhaValor, QStringLiteral("valor inválido \"%1\".").arg(*b.valor));
    l.valor = *valor;
    if (b.documento) {
        const std::optional<QString> doc = LerDocumentoExtrato(*b.documento);
        if (!doc) return falha(b.linhaDocumento, QStringLiteral("número de cheque inválido \"%1\".").arg(*b.documento));
        l.documento = *doc;
    }
    l.historico = b.memo.value_or(QString());
    return l;
}

}

QString DecodificarExtrato(const QByteArray& bytes)
{
    QByteArray b = bytes;
    if (b.startsWith("\xEF\xBB\xBF")) b.remove(0, 3);
    // The header (CHARSET:1252, ENCODING:UTF-8, encoding="...") is often
    // wrong in banks' files: UTF-8 is recognised by its own validity, and a
    // file that is not valid UTF-8 can only be Windows-1252 (its Latin-1
    // and US-ASCII labels are subsets of it).
    if (cp1252::isValidUtf8(b)) return QString::fromUtf8(b);
    return cp1252::decode(b);
}

std::optional<Currency> LerValorExtrato(const QString& texto)
{
    const QString t = texto.trimmed();
    static const QRegularExpression forma(QStringLiteral("^[+-]?(?:[0-9][0-9.,]*|[.,][0-9]+)$"));
    if (!forma.match(t).hasMatch()) return std::nullopt;
    QString numero = t;
    const bool temPonto = numero.contains(u'.'), temVirgula = numero.contains(u',');
    QChar decimal;
    if (temPonto && temVirgula) {
        // In "1.234,56" the comma comes last, so the points go and "1234,56" remains.
        decimal = numero.lastIndexOf(u'.') > numero.lastIndexOf(u',') ? u'.' : u',';
        numero.remove(decimal == u'.' ? u',' : u'.');
    } else if (temPonto || temVirgula) {
        const QChar sep = temPonto ? u'.' : u',';
        // A single separator is decimal whatever follows it, so "1.234" is one and 234
        // thousandths. A repeated one can only group digits: "1.234.567" becomes 1234567.
        if (numero.count(sep) == 1) decimal = sep;
        else numero.remove(sep);
    }
    if (!decimal.isNull()) {
        // Refuses what is still ambiguous: "1.2,3,4" keeps two decimal commas, and "12," has no
        // digits after its own.
        if (numero.count(decimal) != 1 || numero.endsWith(decimal)) return std::nullopt;
        numero.replace(decimal, u',');
    }
    if (numero.startsWith(u'+')) numero.remove(0, 1);
    return Currency::parse(numero);
}

std::optional<QString> LerDocumentoExtrato(const QString& texto)
{
    const QString t = texto.trimmed();
    if (t.size() > TamanhoDocumento) return std::nullopt;
    // An empty text is a valid absence of number, not an error. From six characters on, letters
    // are accepted too.
    if (t.isEmpty() || t.size() >= 6) return t;
    // At most five digits reach the conversion, so it cannot overflow; "123" becomes "000123".
    for (QChar c : t)
        if (c < u'0' || c > u'9') return std::nullopt;
    return QStringLiteral("%1").arg(t.toLongLong(), 6, 10, QLatin1Char('0'));
}

LeituraExtrato LerExtrato(const QByteArray& bytes)
{
    LeituraExtrato r;
    const QString s = DecodificarExtrato(bytes);
    const int n = int(s.size());
    int linha = 1;
    std::optional<BlocoExtrato> bloco;
    // Needs an open block. It is reset before the result is looked at, so no block is judged
    // twice.
    const auto concluir = [&]() {
        std::optional<LinhaExtrato> l = fecharBlocoExtrato(*bloco, r);
        bloco.reset();
        if (!l) return false;
        r.linhas << *l;
        return true;
    };
    for (int i = 0; i < n;) {
        const QChar c = s[i];
        if (c == u'\n') {
            // Line ends are counted here and in the comment branch only. The other scans must stop
            // before a line end, or the lines named in errors would drift.
            ++linha;
            ++i;
            continue;
        }
        if (c != u'<') {
            ++i;
            continue;
        }
        if (s.mid(i, 4) == u"<!--") {
            const int fim = s.indexOf(QStringLiteral("-->"), i + 4);
            const int ate = fim < 0 ? n : fim + 3;
            linha += int(QStringView(s).mid(i, ate - i).count(u'\n'));
            i = ate;
            continue;
        }
        // A tag ends at ">"; a "<" or a line end before it makes it no tag.
        int j = i + 1;
        while (j < n && s[j] != u'>' && s[j] != u'<' && s[j] != u'\n') ++j;
        if (j >= n || s[j] != u'>') {
            // Goes on from the character that broke the tag without skipping it: a "<" there may
            // open a real tag, and a line end must still be counted.
            i = j;
            continue;
        }
        QString tag = s.mid(i + 1, j - i - 1).trimmed();
        i = j + 1;
        if (tag.isEmpty() || tag.startsWith(u'?') || tag.startsWith(u'!')) continue;
        const bool fechamento = tag.startsWith(u'/');
        const bool autoFechada = tag.endsWith(u'/');
        if (fechamento) tag.remove(0, 1);
        if (autoFechada) tag.chop(1);
        tag = tag.section(u' ', 0, 0).trimmed().toUpper();
        if (tag == u"STMTTRN") {
            // An opening tag also closes a block whose end tag is missing, while an end tag with
            // no block open does nothing.
            if (bloco && !concluir()) return {{}, r.erro, r.linhaErro};
            if (!fechamento && !autoFechada) {
                bloco = BlocoExtrato{};
                bloco->linha = linha;
            }
            continue;
        }
        // Tags outside a block, such as those of the header and the balances, are passed over.
        if (!bloco) continue;
        if (fechamento) {
            // The end of an enclosing list also ends a block left open.
            if (tag == u"BANKTRANLIST" || tag == u"STMTRS" || tag == u"CCSTMTRS" || tag == u"OFX" || tag == u"OFC") {
                if (!concluir()) return {{}, r.erro, r.linhaErro};
            }
            continue;
        }
        // A value runs from its tag to the next "<" or the line end.
        int k = i;
        if (!autoFechada)
            while (k < n && s[k] != u'<' && s[k] != u'\n' && s[k] != u'\r') ++k;
        // Entities are decoded after the value is cut out, so an "&lt;" inside a memo does not end
        // it. When a tag repeats within a block, the last value stays.
        const QString valor = decodificarEntidadesExtrato(s.mid(i, k - i)).trimmed();
        i = k;
        if (tag == u"TRNTYPE") bloco->tipo = valor;
        else if (tag == u"DTPOSTED") {
            bloco->data = valor;
            bloco->linhaData = linha;
        } else if (tag == u"TRNAMT") {
            bloco->valor = valor;
            bloco->linhaValor = linha;
        } else if (tag == u"CHECKNUM" || tag == u"CHKNUM") {
            bloco->documento = valor;
            bloco->linhaDocumento = linha;
        } else if (tag == u"MEMO") bloco->memo = valor;
    }
    // Text that ends inside a block is taken as cut short: the lines already read are dropped too,
    // even if this block has all its fields.
    if (bloco) {
        r.erro = erroLinhaExtrato(bloco->linha, QStringLiteral("lançamento sem fechamento (</STMTTRN>)."));
        r.linhaErro = bloco->linha;
        r.linhas.clear();
        return r;
    }
    if (r.linhas.isEmpty()) r.erro = MensagemSemLancamentos;
    return r;
}

}
