/*
 * Turns a list of titles into the fixed-column lines of a bank remittance file, and checks and
 * names such files. EscreverRegistros drives a writer chosen by EscritorPara through header,
 * details and trailer; the two share a ContextoRemessa, whose counters are advanced between calls.
 * Fields go through RegistroRemessa, which throws on a value it can't place, and the driver turns
 * each throw into a line of text so that one run reports them together. ValidarArquivo works the
 * other way round, reading finished lines back against a RegraArquivo, so a change to a shared
 * record below usually needs the matching change in Regra240 or Regra400.
 */
#include "bankcollection/Remessa.h"

#include "bankcollection/Arredondamentos.h"
#include "bankcollection/DigitosBancarios.h"
#include "core/Configuracao.h"
#include "core/Numeracao.h"
#include "core/Rotinas.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace remessa {

// Works on the ASCII range alone: "ação" becomes "AçãO", so accents have to be removed first where
// plain capitals are needed.
QString Maiusculas(const QString& texto)
{
    QString r = texto;
    for (QChar& c : r)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - 32);
    return r;
}

QString SemAcento(const QString& texto) { return Acentuacao(texto, TabelaAcentos::Pares18CircunflexoA); }

qint64 JurosDiaCentavos(Currency valor, double taxaMensal, Arredondamento regra)
{
    // The rate is typed with a few decimals: taken as the decimal it was
    // written as, so 2 is 2, never 1.9999999.
    return qint64((Exact(valor) * Exact::fromDouble(taxaMensal) / 3000).scaled(regra));
}

// Seeds the column from the ini file while it is still NULL, then takes the next number in the
// usual way. A column that already holds a number, zero included, never looks at the ini file, so
// an old key can't set the counter back.
qint64 ProximoNumeracaoComIni(db::Database& banco, const QString& campo)
{
    // No value at all means the table has no row, and that is refused here because the UPDATE
    // below would change nothing. A row with a NULL column is the first-use case.
    bool vazio = false;
    {
        const std::optional<QVariant> v = core::LerContador(banco, QStringLiteral("Numeracao"), campo);
        if (!v) throw RegistroFixo::Erro(QStringLiteral("A tabela Numeracao está vazia."));
        vazio = v->isNull();
    }
    if (vazio) {
        // The file counters an older installation kept in the ini file.
        const config::AjustesInstalacao& ajustes = config::Instalacao();
        // Any `campo` other than "SequencialSafra" reads the SequencialBicbanco key, so a third
        // counter needs its own branch here.
        const QString ini = (campo == u"SequencialSafra" ? ajustes.SequencialSafra : ajustes.SequencialBicbanco).trimmed();
        // Nine digits at most, which toLongLong converts without overflow. An empty key is
        // accepted and leaves the column NULL for ProximoNumero.
        static const QRegularExpression inteiro(QStringLiteral("^[0-9]{1,9}$"));
        if (!ini.isEmpty() && !inteiro.match(ini).hasMatch())
            throw RegistroFixo::Erro(QStringLiteral("A chave %1 da seção [BDados] do arquivo %2 contém \"%3\", "
                                                    "que não é um número inteiro.")
                                         .arg(campo, config::NomeArquivoIni, ini));
        // The column name comes from the writers' own fixed texts.
        if (!ini.isEmpty())
            db::sql::exec(banco, QStringLiteral("UPDATE Numeracao SET %1 = ?").arg(campo), {ini.toLongLong()});
    }
    return core::ProximoNumero(banco, QStringLiteral("Numeracao"), campo).toLongLong();
}

qint64 PercentualInteiro(double percentual, Arredondamento regra)
{
    // Typed with a few decimals: taken as the decimal it was written as, so
    // 0,29 is 0,29 and never 0,28999.
    return qint64(Exact::fromDouble(percentual).scaled(regra));
}

qint64 PercentualCentesimos(double percentual, bool arredondar)
{
    return PercentualInteiro(percentual, arredondar ? bankcollection::arredondamento::PercentualCentesimosRemessa
                                                    : bankcollection::arredondamento::PercentualCentesimosTruncado);
}

// --- Pictures ----------------------------------------------------------------

RegistroRemessa& RegistroRemessa::NumeroDeTexto(int posicao, int largura, const QString& texto, const QString& oque,
                                                bool vazioZero)
{
    // Trims, refuses, drops leading zeros and only then measures, so the width applies to the
    // number and not to the way it was typed. The checks throw before the record is touched.
    const QString t = texto.trimmed();
    if (t.isEmpty() && !vazioZero)
        throw Erro(QStringLiteral("%1 está vazio (posições %2 a %3).").arg(oque).arg(posicao).arg(posicao + largura - 1));
    if (!t.isEmpty() && !SoDigitos(t))
        throw Erro(QStringLiteral("%1 \"%2\" não é um número (posições %3 a %4).")
                       .arg(oque, t)
                       .arg(posicao)
                       .arg(posicao + largura - 1));
    // Leading zeros are part of no number: "000123" fits four columns.
    qsizetype i = 0;
    while (i < t.size() - 1 && t[i] == u'0') ++i;
    // The loop stops before the last character, so "0000" keeps one "0" while "000123" becomes
    // "123". An empty text passed with `vazioZero` skips the loop, as its limit is -1, and goes on
    // as an empty text.
    const QString numero = t.mid(i);
    if (numero.size() > largura)
        throw Erro(QStringLiteral("%1 \"%2\" não cabe nas %3 posições do campo (posições %4 a %5).")
                       .arg(oque, t)
                       .arg(largura)
                       .arg(posicao)
                       .arg(posicao + largura - 1));
    RegistroFixo::Digitos(posicao, largura, numero);
    return *this;
}

// Nothing is trimmed or padded: blanks count as characters, and an empty check digit is refused in
// a one-column field.
RegistroRemessa& RegistroRemessa::ComoGuardado(int posicao, int largura, const QString& texto, const QString& oque)
{
    if (texto.size() != largura)
        throw Erro(QStringLiteral("%1 \"%2\" deve ter exatamente %3 caractere(s) (posições %4 a %5).")
                       .arg(oque, texto)
                       .arg(largura)
                       .arg(posicao)
                       .arg(posicao + largura - 1));
    RegistroFixo::Texto(posicao, largura, texto);
    return *this;
}

// The last position in the message comes from the length of `formato`, so "ddMMyy" at 121 is
// reported as 121 to 126. This holds for formats that are as long as the text they produce.
RegistroRemessa& RegistroRemessa::DataObrigatoria(int posicao, const QDate& data, const QString& formato, const QString& oque)
{
    if (!data.isValid())
        throw Erro(QStringLiteral("%1 está vazio(a) (posições %2 a %3).").arg(oque).arg(posicao).arg(posicao + formato.size() - 1));
    RegistroFixo::Data(posicao, data, formato);
    return *this;
}

// --- Check of a file -----------------------------------------------------------

namespace {

// An empty list matches nothing, which is why the caller tests for an empty `detalhes` before
// asking.
bool comecaComAlgum(const QString& linha, const QStringList& inicios)
{
    for (const QString& i : inicios)
        if (linha.startsWith(i)) return true;
    return false;
}

// Reads a 1-based field: {395, 6} is columns 395 to 400. A line too short for the field gives
// fewer characters and fails the size test, so a cut record sets *ok to false and returns 0
// instead of a partial number.
qint64 numeroEm(const QString& linha, CampoPosicao c, bool* ok)
{
    const QStringView t = QStringView(linha).mid(c.posicao - 1, c.largura);
    *ok = t.size() == c.largura && SoDigitos(t);
    return *ok ? t.toLongLong() : 0;
}

}

// Collects the problems instead of stopping at the first, numbering records from 1 in the
// messages. The one early return is for a file too short to hold its headers and trailer.
QStringList ValidarArquivo(const QStringList& linhas, const RegraArquivo& regra)
{
    QStringList problemas;
    auto problema = [&](int i, const QString& texto) {
        problemas << QStringLiteral("Registro %1: %2").arg(i + 1).arg(texto);
    };
    const int nHeaders = int(regra.headers.size());
    const int nTrailer = regra.trailer.isEmpty() ? 0 : 1;
    // Past this point linhas.last() exists whenever the rule has a trailer, which the count check
    // at the end depends on.
    if (linhas.size() < nHeaders + nTrailer) {
        problemas << QStringLiteral("O arquivo tem %1 registro(s); são necessários ao menos %2.")
                         .arg(linhas.size())
                         .arg(nHeaders + nTrailer);
        return problemas;
    }
    qint64 ultimaSequencia = 0;
    for (int i = 0; i < linhas.size(); ++i) {
        const QString& l = linhas[i];
        if (regra.comprimento > 0 && l.size() != regra.comprimento)
            problema(i, QStringLiteral("tem %1 posições em vez de %2.").arg(l.size()).arg(regra.comprimento));
        // The semicolon ends a field and does not separate two: with `campos` 3, "a;b;c;" passes
        // and "a;b;c" fails, having only two.
        if (regra.comprimento == 0 && regra.campos > 0 && (l.count(u';') != regra.campos || !l.endsWith(u';')))
            problema(i, QStringLiteral("deve ter %1 campos terminados por \";\".").arg(regra.campos));
        const bool ehHeader = i < nHeaders;
        const bool ehTrailer = nTrailer && i == linhas.size() - 1;
        // The position decides which prefix is expected, so a record in the wrong place is
        // reported as what should have stood there. With no `detalhes` in the rule, any middle
        // record is accepted.
        if (ehHeader && !l.startsWith(regra.headers[i]))
            problema(i, QStringLiteral("não é o registro de cabeçalho esperado."));
        else if (ehTrailer && !l.startsWith(regra.trailer))
            problema(i, QStringLiteral("não é o registro final esperado."));
        else if (!ehHeader && !ehTrailer && !regra.detalhes.isEmpty() && !comecaComAlgum(l, regra.detalhes))
            problema(i, QStringLiteral("não é um registro de detalhe."));
        // Numbers start at 1 and must rise. `lacunas` lets them skip, but a repeated or lower
        // number is refused even then.
        if (regra.sequencia.posicao > 0) {
            bool ok = false;
            const qint64 s = numeroEm(l, regra.sequencia, &ok);
            if (!ok) problema(i, QStringLiteral("sem número de registro."));
            else if (i == 0 && s != 1) problema(i, QStringLiteral("o primeiro registro deve ter o número 1."));
            else if (i > 0 && (s <= ultimaSequencia || (!regra.lacunas && s != ultimaSequencia + 1)))
                problema(i, QStringLiteral("número de registro %1 fora de ordem.").arg(s));
            // An unreadable number leaves the last good one in place, so in 1, ?, 3 the 3 is
            // reported as well unless gaps are allowed.
            if (ok) ultimaSequencia = s;
        }
    }
    // Four lines are the two headers and two trailers with no segment. In a file of 7 lines the
    // batch trailer is at index 5, the segments at 2 to 4 carry the numbers 1 to 3, and the batch
    // count must be 5: its header, three segments and its trailer.
    if (regra.lote240 && linhas.size() >= 4) {
        // Segments between the batch header (line 2) and the batch trailer.
        const int trailerLote = int(linhas.size()) - 2;
        qint64 totalP = 0;
        for (int i = 2; i < trailerLote; ++i) {
            bool ok = false;
            const qint64 s = numeroEm(linhas[i], {9, 5}, &ok);
            if (!ok || s != i - 1) problema(i, QStringLiteral("o segmento deveria ter o número %1 no lote.").arg(i - 1));
            // Index 13 is column 14, the segment letter. Only P segments add to the total, so the
            // other segments of a title don't count its value twice.
            if (QStringView(linhas[i]).mid(13, 1) == u"P") {
                const qint64 v = numeroEm(linhas[i], {86, 15}, &ok);
                if (ok) totalP += v;
                else problema(i, QStringLiteral("valor do título ilegível (posições 86 a 100)."));
            }
        }
        bool ok = false;
        const qint64 registros = numeroEm(linhas[trailerLote], {18, 6}, &ok);
        if (!ok || registros != trailerLote)
            problema(trailerLote, QStringLiteral("o lote conta %1 registros; o esperado é %2.").arg(registros).arg(trailerLote));
        // Some systems leave the total at zero; a total given must be right.
        const qint64 total = numeroEm(linhas[trailerLote], {30, 17}, &ok);
        if (!ok || (total != 0 && total != totalP))
            problema(trailerLote, QStringLiteral("o total do lote é %1 centavos; a soma dos títulos é %2.").arg(total).arg(totalP));
    }
    // `Linhas` compares with the number of lines in the file, `SequenciaPropria` with the last
    // record number the loop could read, which is the trailer's own when that one is legible. The
    // second kind therefore needs `sequencia` set in the rule.
    if (nTrailer && regra.tipoContagem != ContagemTrailer::Nenhuma) {
        bool ok = false;
        const qint64 contagem = numeroEm(linhas.last(), regra.contagem, &ok);
        const qint64 esperado = regra.tipoContagem == ContagemTrailer::Linhas ? linhas.size() : ultimaSequencia;
        if (!ok || contagem != esperado)
            problema(int(linhas.size()) - 1,
                     QStringLiteral("a contagem de registros é %1; o esperado é %2.").arg(contagem).arg(esperado));
    }
    return problemas;
}

// Removes the line ends and hands the records to the check on lines. A file with no final line end
// is refused at once, since its last record may be incomplete.
QStringList ValidarArquivo(const QByteArray& bytes, const RegraArquivo& regra, bool soLF)
{
    if (bytes.isEmpty()) return {QStringLiteral("O arquivo está vazio.")};
    if (!bytes.endsWith('\n')) return {QStringLiteral("O último registro não termina com fim de linha.")};
    QList<QByteArray> partes = bytes.split('\n');
    // The final line feed leaves an empty piece after the split. An empty line elsewhere stays in
    // the list and is checked as a record.
    partes.removeLast();
    QStringList linhas;
    QStringList problemas;
    for (int i = 0; i < partes.size(); ++i) {
        QByteArray p = partes[i];
        // With `soLF` both endings are accepted. Without it a missing CR is reported, yet the
        // record still goes on to the other checks.
        if (p.endsWith('\r')) p.chop(1);
        else if (!soLF) problemas << QStringLiteral("Registro %1: não termina com CR LF.").arg(i + 1);
        // Windows-1252 is one byte a character: the length is the columns.
        linhas << QString::fromLatin1(p);
    }
    problemas += ValidarArquivo(linhas, regra);
    return problemas;
}

// The prefixes are the bank's three digits, the batch in four and the record type in one:
// "00100013" is bank 001, batch 0001, type 3. `sequencia` stays unset because the numbering inside
// the batch is checked through `lote240`.
RegraArquivo Regra240(const QString& banco)
{
    RegraArquivo r;
    r.comprimento = 240;
    r.headers = {banco + QStringLiteral("00000"), banco + QStringLiteral("00011R01")};
    // The batch trailer (type 5) is listed as a detail because the check treats every line between
    // the headers and the last line as one.
    r.detalhes = {banco + QStringLiteral("00013"), banco + QStringLiteral("00015")};
    r.trailer = banco + QStringLiteral("99999");
    r.contagem = {24, 6};
    r.tipoContagem = ContagemTrailer::Linhas;
    r.lote240 = true;
    return r;
}

// --- Writers -----------------------------------------------------------------------

int EscritorRemessa::RegistrosExtras(const ContextoRemessa& c, const TituloReceber&) const
{
    if (c.janela != JanelaCobranca::Receber) return 0;
    // This looks at the account's LayoutCobranca and not at the layout in the run's parameters.
    // With one extra record, successive titles get NumeroDetalhe 1, 3, 5.
    return c.conta.LayoutCobranca.trimmed() == u"CNAB240" ? 1 : 0;
}

void EscritorRemessa::Trailer(ContextoRemessa& c, LinhasRemessa& linhas)
{
    // Three titles without extra records give 5 here: the header, three details and this trailer.
    // The fields fill 1, 2 to 394 and 395 to 400.
    RegistroRemessa r(400, QStringLiteral("trailer"));
    r.Fixo(1, QStringLiteral("9")).Brancos(2, 393).Numero(395, 6, c.TotalRegistros);
    linhas << r.Texto();
}

std::unique_ptr<EscritorRemessa> EscritorPara(Banco banco, const QString& layout, JanelaCobranca janela)
{
    const RemessaBanco* r = RemessaDoBanco(banco, layout, janela);
    return r ? r->escritor() : nullptr;
}

QString MensagemSemEscritor(const QString& descricao, const QString& layout)
{
    return QStringLiteral("Remessa não disponível para ") + descricao + QStringLiteral(" / ") + layout;
}

// Only RegistroFixo::Erro is caught; any other exception leaves the function and ends the run.
// `linhas` is added to and not emptied first, so the caller passes an empty list.
QStringList EscreverRegistros(ContextoRemessa& c, EscritorRemessa& escritor, const QList<TituloReceber>& titulos,
                              LinhasRemessa& linhas)
{
    QStringList problemas;
    try {
        escritor.Header(c, linhas);
    } catch (const RegistroFixo::Erro& e) {
        problemas << QStringLiteral("Conta %1: %2").arg(c.conta.Operacao, e.mensagem());
    }
    // The counters restart after the header has been written, so a Header must not rely on them.
    c.TotalValores = Currency();
    c.TotalCentavos = Currency();
    c.ContadorRegistros = 0;
    c.titulos = 0;
    for (const TituloReceber& titulo : titulos) {
        // Counted before the writer runs, as Detalhe needs the title's number. A refused title
        // keeps its number and its share of the totals, so the titles after it are checked under
        // the numbers they would have had.
        c.ContadorRegistros += 1;
        c.NumeroDetalhe = c.ContadorRegistros;
        try {
            escritor.Detalhe(c, titulo, linhas);
        } catch (const RegistroFixo::Erro& e) {
            problemas << QStringLiteral("Título %1 (documento %2): %3").arg(titulo.Chave2).arg(titulo.Documento, e.mensagem());
        }
        // The value as stored, and rounded to the cent (an exact half to
        // the even cent) for the banks whose trailers sum whole cents.
        c.TotalValores += titulo.Valor;
        c.TotalCentavos += Currency::fromCents(titulo.Valor.cents());
        // Must agree with the records Detalhe really adds for this title: too few and the next
        // title repeats a number, too many and the numbering has a gap.
        c.ContadorRegistros += escritor.RegistrosExtras(c, titulo);
        c.titulos += 1;
    }
    // The 2 stands for header and trailer in a 400-column file, and for the batch's own pair in a
    // 240-column one. Three titles of two segments give 6 + 2 = 8, and TrailerArquivo240 adds the
    // file's pair to reach 10 lines.
    c.TotalRegistros = c.ContadorRegistros + 2;
    try {
        escritor.Trailer(c, linhas);
    } catch (const RegistroFixo::Erro& e) {
        problemas << QStringLiteral("Trailer: %1").arg(e.mensagem());
    }
    return problemas;
}

// --- Records every bank shares ---------------------------------------------------

RegistroRemessa Header400(const QString& inicio)
{
    // The default text has 19 characters, so 7 blanks follow from column 20 to 26. `inicio` can't
    // be longer than 26, and the caller continues at 27.
    RegistroRemessa r(400, QStringLiteral("header"));
    r.Fixo(1, inicio).Brancos(int(inicio.size()) + 1, 26 - int(inicio.size()));
    return r;
}

// Sequence and count share columns 395 to 400, as the trailer's own number is the count of
// records. `lacunas` stays false, so a writer that counts records it doesn't write has to set it
// on the result.
RegraArquivo Regra400(const QStringList& detalhes, const QString& header, const QString& trailer)
{
    RegraArquivo r;
    r.comprimento = 400;
    r.headers = {header};
    r.detalhes = detalhes;
    r.trailer = trailer;
    r.sequencia = {395, 6};
    r.contagem = {395, 6};
    r.tipoContagem = ContagemTrailer::SequenciaPropria;
    return r;
}

// The header is record 1 and the title's detail NumeroDetalhe + 1, hence + 2 here: 3 for the first
// title. The writer's RegistrosExtras must count this record, or the next detail takes the same
// number.
RegistroRemessa MensagensEmpresa400(const ContextoRemessa& c, const TituloReceber& t, const QString& inicio, int largura)
{
    const EmpresaCobranca& e = c.empresa;
    const int p = int(inicio.size()) + 1;
    RegistroRemessa m(400, QStringLiteral("mensagem do título %1 (documento %2)").arg(t.Chave2).arg(t.Documento));
    // With a one-character `inicio` and `largura` 80, the messages fill 2 to 241 and the blanks
    // 242 to 394. The three widths together must leave column 395 free.
    m.Fixo(1, inicio)
        .Texto(p, largura, e.MensDuplicata1)
        .Texto(p + largura, largura, e.MensDuplicata2)
        .Texto(p + 2 * largura, largura, e.MensDuplicata3)
        .Brancos(p + 3 * largura, 395 - p - 3 * largura)
        .Numero(395, 6, c.NumeroDetalhe + 2);
    return m;
}

// Fills 74 to 240 without a gap. `numero` must have six characters, since "00" and it take 184 to
// 191 and the date starts at 192.
void FimHeaderLote240(RegistroRemessa& r, const ContextoRemessa& c, const QString& numero)
{
    const EmpresaCobranca& e = c.empresa;
    r.Texto(74, 30, e.RazaoSocial)
        .Texto(104, 40, e.MensDuplicata1)
        .Texto(144, 40, e.MensDuplicata2)
        .Fixo(184, QStringLiteral("00") + numero)
        .Data(192, c.hoje, QStringLiteral("ddMMyyyy"))
        .Zeros(200, 8)
        .Brancos(208, 33);
}

// Returned unfinished: only 1 to 23 are filled, and the caller completes the record up to 240
// before adding its text to the file.
RegistroRemessa TrailerLote240(const ContextoRemessa& c, const QString& banco)
{
    RegistroRemessa r(240, QStringLiteral("trailer do lote"));
    r.Fixo(1, banco + QStringLiteral("00015")).Brancos(9, 9).Numero(18, 6, c.TotalRegistros);
    return r;
}

void TrailerArquivo240(const ContextoRemessa& c, const QString& banco, bool contasZeradas, LinhasRemessa& linhas)
{
    // The file's lines: its header, the batch's records and this trailer.
    RegistroRemessa r(240, QStringLiteral("trailer do arquivo"));
    // "000001" is the number of batches, so this trailer suits files of a single batch.
    // TotalRegistros already includes the batch's header and trailer; the 2 added are the file's.
    r.Fixo(1, banco + QStringLiteral("99999")).Brancos(9, 9).Fixo(18, QStringLiteral("000001")).Numero(24, 6, c.TotalRegistros + 2);
    if (contasZeradas) r.Zeros(30, 6).Brancos(36, 205);
    else r.Brancos(30, 211);
    linhas << r.Texto();
}

// Adds the batch trailer and then the file trailer, the order the check expects at the end.
// `total` has to equal the sum of the P segments' amounts, or be zero, to pass ValidarArquivo.
void Trailers240(const ContextoRemessa& c, const QString& banco, qint64 quantidade, Currency total, LinhasRemessa& linhas)
{
    RegistroRemessa l = TrailerLote240(c, banco);
    l.Numero(24, 6, quantidade).Valor(30, 17, total).Zeros(47, 69).Brancos(116, 125);
    linhas << l.Texto();
    TrailerArquivo240(c, banco, true, linhas);
}

FormaAgenciaConta FormaAgenciaConta240()
{
    using F = FormaAgenciaConta;
    F f;
    // The 6 columns are five for the number and one for the digit. An empty digit is not refused
    // up front (the last false), but ComoGuardado still refuses it when its column is written.
    f.agencia = {6, F::Digito::Proprio, F::Leitura::Numero, true, true, true, false};
    f.conta = {13, F::Digito::Proprio, F::Leitura::Numero, true, true, true, false};
    return f;
}

// Works in two passes: the first tidies both parts and checks their digits, the second writes, so
// an obligatory digit missing from the account is refused before the agency is written. With the
// 240-column form at 53, the agency takes 53 to 57, its digit 58, the account 59 to 70 and its
// digit 71.
void AgenciaConta(RegistroRemessa& r, int posicao, const ContaCobranca& k, const FormaAgenciaConta& f)
{
    using F = FormaAgenciaConta;
    struct Lado {
        const F::Parte& p;
        QString numero, digito;
        QString nomeNumero, nomeDigito, nomeJunto;
        int posicao;
    };
    const int posConta = posicao + f.agencia.largura + int(f.entre.size());
    Lado lados[] = {
        {f.agencia, k.Agencia, k.DGAgencia, QStringLiteral("Agência da conta"), QStringLiteral("Dígito da agência"),
         QStringLiteral("Agência e dígito"), posicao},
        {f.conta, k.CC, k.DGCC, QStringLiteral("Conta corrente"), QStringLiteral("Dígito da conta"),
         QStringLiteral("Conta e dígito"), posConta},
    };
    for (Lado& l : lados) {
        if (l.p.aparar) {
            l.numero = l.numero.trimmed();
            l.digito = l.digito.trimmed();
        }
        // Only the number loses its punctuation. The digit is left as it is, so a letter such as
        // "X" can stand in a column of its own, while joined to the number it is refused by a
        // numeric reading.
        if (l.p.soDigitos) l.numero = SomenteNumeros(l.numero);
        // A digit that is part of the number or has its own column: an empty
        // one would shift the number or leave its column short.
        if (l.p.digitoObrigatorio && l.digito.trimmed().isEmpty())
            throw RegistroFixo::Erro(QStringLiteral("%1 está vazio (posições %2 a %3)%4")
                                         .arg(l.nomeDigito)
                                         .arg(l.posicao)
                                         .arg(l.posicao + l.p.largura - 1)
                                         .arg(f.dica.isEmpty() ? QStringLiteral(".") : QStringLiteral("; ") + f.dica + u'.'));
    }
    const auto ler = [&r](const F::Parte& p, int pos, int largura, const QString& texto, const QString& oque) {
        switch (p.leitura) {
        case F::Leitura::Numero: r.NumeroDeTexto(pos, largura, texto, oque); break;
        case F::Leitura::NumeroOuZeros: r.NumeroDeTexto(pos, largura, texto, oque, true); break;
        case F::Leitura::ComoGuardado: r.ComoGuardado(pos, largura, texto, oque); break;
        }
    };
    for (const Lado& l : lados) {
        // The fixed text between the parts is written when the account's turn comes, in the
        // columns just before it.
        if (l.posicao == posConta && !f.entre.isEmpty()) r.Fixo(posConta - int(f.entre.size()), f.entre);
        const F::Parte& p = l.p;
        // A text cut to the columns: shorter is refused, naming the
        // characters read.
        const auto cortado = [&](const QString& texto, const QString& nome) {
            if (!p.cortar) return ler(p, l.posicao, p.largura, texto, nome);
            // The cut comes before leading zeros are dropped: in four columns "0001234" is read as
            // "0001", whereas without `cortar` the same text is read as 1234.
            const QString lido = texto.left(p.largura);
            const QString oque = p.leitura == F::Leitura::ComoGuardado
                ? nome + QStringLiteral(" (%1 primeiros caracteres)").arg(p.largura)
                : nome;
            if (p.leitura == F::Leitura::ComoGuardado && lido.size() < p.largura)
                throw RegistroFixo::Erro(QStringLiteral("%1 \"%2\" deve ter ao menos %3 caracteres (posições %4 a %5).")
                                             .arg(oque, lido)
                                             .arg(p.largura)
                                             .arg(l.posicao)
                                             .arg(l.posicao + p.largura - 1));
            ler(p, l.posicao, p.largura, lido, oque);
        };
        switch (p.digito) {
        case F::Digito::Nenhum: cortado(l.numero, l.nomeNumero); break;
        case F::Digito::Junto: cortado(l.numero + l.digito, l.nomeJunto); break;
        // Cuts whether or not `cortar` is set: in five columns "123456" with digit "7" gives
        // "12347". A short number is joined without a gap, "12" and "7" giving "127", which a
        // numeric reading pads in front.
        case F::Digito::Ultimo:
            ler(p, l.posicao, p.largura, l.numero.left(p.largura - 1) + l.digito.left(1), l.nomeJunto);
            break;
        case F::Digito::Proprio: {
            // The number gets what the digit and the fixed text leave: 6 columns with "-" between
            // them give 4 for the number, one for the dash and one for the digit. Here `cortar`
            // shortens only the digit; a number that is too long is refused.
            const int largura = p.largura - 1 - int(f.antesDoDigito.size());
            ler(p, l.posicao, largura, l.numero, l.nomeNumero);
            if (!f.antesDoDigito.isEmpty()) r.Fixo(l.posicao + largura, f.antesDoDigito);
            r.ComoGuardado(l.posicao + p.largura - 1, 1, p.cortar ? l.digito.left(1) : l.digito, l.nomeDigito);
            break;
        }
        }
    }
}

// --- File names ------------------------------------------------------------------

namespace {

// Drops punctuation, blanks and accented letters, so "12/A" becomes "12A" and an account's text
// can't bring a path separator into the file name.
QString letrasDigitosRemessa(const QString& t)
{
    QString r;
    for (QChar c : t)
        if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) r += c;
    return r;
}

}

// Fills the marks of the bank's model, or of the default one. The inserted values hold only
// letters and digits, so no replacement can create a new mark for the next. A model with {seq7}
// needs SequenciaArquivo set before the call.
QString NomeArquivoRemessa(const ContextoRemessa& c)
{
    const bool receber = c.janela == JanelaCobranca::Receber;
    const RemessaBanco* remessa = RemessaDoBanco(c.bancoConta, c.parametros.Layout, c.janela);
    QString nome = remessa && !remessa->arquivo.isEmpty()
        ? remessa->arquivo
        : (receber ? QStringLiteral("Cob") : QStringLiteral("Con")) + QStringLiteral("{op}{ddMMyyyy}.txt");
    // One character a month: 1 to 9, then O, N and D for October to December. An invalid date has
    // month 0, which would index before the text, so the mark is then emptied.
    static const char meses[] = "123456789OND";
    const QDate& d = c.hoje;
    nome.replace(QStringLiteral("{op}"), letrasDigitosRemessa(c.conta.Operacao))
        .replace(QStringLiteral("{cc}"), letrasDigitosRemessa(c.conta.CC))
        .replace(QStringLiteral("{ddMMyyyy}"), d.toString(QStringLiteral("ddMMyyyy")))
        .replace(QStringLiteral("{ddMM}"), d.toString(QStringLiteral("ddMM")))
        .replace(QStringLiteral("{dd}"), d.toString(QStringLiteral("dd")))
        .replace(QStringLiteral("{mes}"), d.isValid() ? QString(QChar::fromLatin1(meses[d.month() - 1])) : QString())
        .replace(QStringLiteral("{seq7}"), QStringLiteral("%1").arg(c.SequenciaArquivo, 7, 10, QLatin1Char('0')));
    return nome;
}

QString CaminhoNaPasta(const QString& pasta, const QString& nome, QString* erro)
{
    const QDir dir(pasta);
    // The blank test is separate because QDir takes an empty path as the current directory, which
    // exists, and the file would land there unnoticed.
    if (pasta.trimmed().isEmpty() || !dir.exists()) {
        if (erro) *erro = QStringLiteral("A pasta de remessa \"%1\" não existe. Informe a pasta correta na configuração.").arg(pasta);
        return {};
    }
    // The names are made of letters, digits, "_" and "." only; still, a
    // name that would leave the folder is refused.
    if (nome.isEmpty() || nome.contains(u'/') || nome.contains(u'\\') || nome.startsWith(u'.')) {
        if (erro) *erro = QStringLiteral("Nome de arquivo de remessa inválido: \"%1\".").arg(nome);
        return {};
    }
    return dir.absoluteFilePath(nome);
}

// Only the last extension is split off: "a.b.txt" gives "a.b_1.txt", then "a.b_2.txt" if that is
// taken. The name is found and not reserved, so the caller should move the file right away.
QString NomeParaAnterior(const QString& caminho)
{
    const QFileInfo fi(caminho);
    const QString base = fi.completeBaseName();
    const QString ext = fi.suffix();
    for (int n = 1;; ++n) {
        const QString c = fi.dir().absoluteFilePath(base + QStringLiteral("_%1").arg(n) +
                                                    (ext.isEmpty() ? QString() : QStringLiteral(".") + ext));
        if (!QFileInfo::exists(c)) return c;
    }
}

}
