/*
 * Writes the cash book of a period as a quoted, comma-separated text file for an accounting
 * program. ExportarMovimento drives the run: it checks the folder, opens an ArquivoTexto and lets
 * LerCaixa pass each row to a callback that formats and writes it, so the rows are not gathered in
 * memory. The sign of a row's amount decides which code field is filled, and the amounts are
 * rounded to cents in one place, ValorContabil. The file gets its final name only in Concluir, so
 * an exception on the way leaves the earlier file in place.
 */
#include "exchange/ExportacaoContabil.h"

#include "core/Configuracao.h"
#include "exchange/Arredondamentos.h"
#include "platform/base/Cp1252.h"
#include "platform/db/Sql.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace exportacao {

// The order of the tests is a priority: with switches 84 and 6 both on the result is PagasRecebe,
// and moving a line would change the layout of such an installation.
Leiaute EscolherLeiaute(const std::function<bool(int)>& ativo)
{
    if (ativo(74) || ativo(78)) return Leiaute::Diario;
    if (ativo(84)) return Leiaute::PagasRecebe;
    if (ativo(6) || ativo(9)) return Leiaute::TabelaDBase;
    if (ativo(67)) return Leiaute::Lote;
    if (ativo(64)) return Leiaute::Variante64;
    return Leiaute::Movimento;
}

// The period 1 to 31 March gives 1 March 00:00 and 1 April 00:00. The second bound is exclusive:
// compared with <= it would let in rows of 1 April at midnight.
QVariantList ParametrosPeriodo(db::Backend b, const QDate& inicio, const QDate& final)
{
    // Cash rows may carry a time of day: the whole last day counts.
    return {db::sql::toDb(b, db::FieldType::DateTime, QDateTime(inicio, QTime(0, 0))),
            db::sql::toDb(b, db::FieldType::DateTime, QDateTime(final.addDays(1), QTime(0, 0)))};
}

QVariantList ParametrosDatas(db::Backend b, const QDate& inicio, const QDate& final)
{
    // No day is added here, so the query has to include the second bound; on a column with a time
    // of day this would lose the last day's rows after midnight.
    return {db::sql::toDb(b, db::FieldType::Date, inicio), db::sql::toDb(b, db::FieldType::Date, final)};
}

void VerificarCentavos(const LinhaCaixa& c, int digitos)
{
    const int64_t centavos = c.Valor.cents();
    // Negated as unsigned, because the most negative int64_t has no positive counterpart and
    // negating it as signed would overflow.
    const uint64_t absoluto = centavos < 0 ? uint64_t(0) - uint64_t(centavos) : uint64_t(centavos);
    // The sign takes no digit. With digitos 5, 999.99 is 99999 and passes, while 1000.00 is
    // 100000, six digits, and stops the run.
    if (QString::number(absoluto).size() > digitos)
        throw Erro(QStringLiteral("O lançamento %1 do caixa, de %2, tem o valor %3, que não cabe nos %4 dígitos "
                                  "de centavos do arquivo.\n\nNenhum arquivo foi gravado.")
                       .arg(c.Chave)
                       .arg(c.Data.date().toString(QStringLiteral("dd/MM/yyyy")), ValorContabil(c.Valor, QLatin1Char(',')))
                       .arg(digitos));
}

void LerCaixa(db::Database& banco, const QDate& inicio, const QDate& final,
              const std::function<void(const LinhaCaixa&)>& linha)
{
    static const QString sql = QStringLiteral(
        "SELECT Caixa.Operacao, Caixa.Chave, Caixa.Data, Caixa.Documento, Caixa.Historico, Caixa.Valor, "
        "Caixa.Despesa, Despesas.Codigo, Caixa.Origem, Operacoes.CC, Operacoes.Descricao, Despesas.Descricao, "
        "Caixa.Debito, Caixa.Grupo "
        "FROM Caixa INNER JOIN Despesas ON Caixa.Despesa = Despesas.Despesa "
        "INNER JOIN Operacoes ON Caixa.Operacao = Operacoes.Operacao "
        "WHERE Caixa.Data >= ? AND Caixa.Data < ? AND Caixa.Despesa <> 'AU' AND Caixa.ER = 'T' "
        "AND Caixa.Cancelado = 'F' "
        "ORDER BY Caixa.Data, Caixa.Chave");
    const db::Backend b = banco.backend();
    db::sql::Statement q = db::sql::exec(banco, sql, ParametrosPeriodo(b, inicio, final));
    // One object serves the whole read and is overwritten by the next row, so a callback that
    // wants to keep a row must copy it. A field added to LinhaCaixa must be assigned in the loop
    // too, or it would carry a stale value.
    LinhaCaixa c;
    while (q->next()) {
        // The indices follow the SELECT list by position: a column inserted in the middle shifts
        // those after it. Two columns are called Descricao, 10 from Operacoes and 11 from
        // Despesas.
        c.Operacao = q->value(0).toString();
        c.Chave = q->value(1).toLongLong();
        c.Data = db::sql::fromDb(b, db::FieldType::DateTime, q->value(2)).toDateTime();
        c.Documento = q->value(3).toString();
        c.Historico = q->value(4).toString();
        c.Valor = Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, q->value(5)).toLongLong());
        c.Despesa = q->value(6).toString();
        c.Codigo = q->value(7).toString();
        c.Origem = q->value(8).toString();
        c.CC = q->value(9).toString();
        c.DescricaoOperacao = q->value(10).toString();
        c.DescricaoDespesa = q->value(11).toString();
        c.Debito = q->value(12).toString();
        c.Grupo = q->value(13).toString();
        linha(c);
    }
    // next() returns false after a failed fetch as well as after the last row; this check keeps a
    // read that broke off from passing as a complete one.
    db::sql::checkFetch(*q);
}

QString ValorContabil(Currency valor, QChar separador) { return ValorContabil(Exact(valor), separador); }

QString ValorContabil(const Exact& valor, QChar separador)
{
    // Rounded to cents before the parts are split, so 12.999 gives 13.00
    // and a value between -1 and 0 keeps its sign.
    const int64_t centavos = valor.scaled(exchange::arredondamento::ValorContabil);
    const uint64_t absoluto = centavos < 0 ? uint64_t(0) - uint64_t(centavos) : uint64_t(centavos);
    QString t;
    if (centavos < 0) t += QLatin1Char('-');
    t += QString::number(absoluto / 100);
    t += separador;
    // For -12.05 absoluto is 1205, split into 12 and 5; without the padding zero the text would
    // read -12,5.
    const uint64_t centesimos = absoluto % 100;
    if (centesimos < 10) t += QLatin1Char('0');
    t += QString::number(centesimos);
    return t;
}

QString CampoAspas(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

QString LinhaAspas(const QStringList& campos)
{
    QString linha;
    for (qsizetype i = 0; i < campos.size(); ++i) {
        if (i) linha += QLatin1Char(',');
        linha += CampoAspas(campos[i]);
    }
    return linha;
}

namespace {

QString dataContabil(const QDateTime& d) { return d.date().toString(QStringLiteral("dd/MM/yyyy")); }
Currency absolutoContabil(Currency v) { return v.raw() < 0 ? -v : v; }

}

// A row of -150.00 puts its code in the second field, leaves the third empty and shows 150,00; a
// row of zero or more fills the third instead. The amount carries no sign, so the filled field
// alone tells the direction.
QString LinhaMovimento(const LinhaCaixa& c)
{
    const bool debito = c.Valor.raw() < 0;
    return LinhaAspas({QString(), debito ? c.Codigo : QString(), debito ? QString() : c.Codigo, dataContabil(c.Data),
                       ValorContabil(absolutoContabil(c.Valor), QLatin1Char(',')), c.DescricaoDespesa, c.Historico,
                       c.Documento});
}

// The two code fields stand in the opposite order to LinhaMovimento: first the code of a row of
// zero or more, then that of a negative one. The decimal separator is a point and the sixth field
// stays empty.
QString LinhaVariante64(const LinhaCaixa& c, const QString& sigla)
{
    const bool debito = c.Valor.raw() < 0;
    return LinhaAspas({sigla, dataContabil(c.Data), debito ? QString() : c.Codigo, debito ? c.Codigo : QString(),
                       ValorContabil(absolutoContabil(c.Valor), QLatin1Char('.')), QString(), c.Historico});
}

QString PastaExportacao()
{
    QString p = config::Instalacao().PastaExportacao.trimmed();
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir trabalho(config::PastaTrabalho());
    if (p.isEmpty()) return trabalho.absolutePath();
    // absoluteFilePath leaves an absolute folder as it is and joins a relative one to the working
    // folder; cleanPath then resolves any ".." parts.
    return QDir::cleanPath(trabalho.absoluteFilePath(p));
}

void PrepararPasta(const QString& pasta)
{
    const QString nativa = QDir::toNativeSeparators(pasta);
    const QString dica = QStringLiteral("\n\nVerifique a pasta de exportação (%1 na seção [BDados] do arquivo de configuração).")
                             .arg(QLatin1String(config::ChaveDe(&config::AjustesInstalacao::PastaExportacao).nome));
    if (!QDir().mkpath(pasta))
        throw Erro(QStringLiteral("Não foi possível criar a pasta de exportação \"%1\".").arg(nativa) + dica);
    // Creating a real file is the test, since an existing folder may still refuse writes. The name
    // is unique and the file is removed when teste goes out of scope.
    QTemporaryFile teste(QDir(pasta).filePath(QStringLiteral("exportacao-XXXXXX.tmp")));
    if (!teste.open())
        throw Erro(QStringLiteral("Não é possível gravar arquivos na pasta de exportação \"%1\".").arg(nativa) + dica);
}

QString DataNome(const QDate& hoje) { return hoje.toString(QStringLiteral("ddMMyyyy")); }

Destino DestinoPadrao()
{
    Destino d;
    d.pasta = PastaExportacao();
    return d;
}

// m_arquivo is built from m_caminho, so m_caminho must stay declared before it in the class:
// members are initialised in declaration order, not in the order written here.
ArquivoTexto::ArquivoTexto(const Destino& destino, const QString& nome)
    : m_gravar(destino.gravar), m_caminho(QDir(destino.pasta).filePath(nome)),
      m_arquivo(std::make_unique<QSaveFile>(m_caminho))
{
    // A short write counts as a failure too, so a full disk cannot leave a truncated line
    // unnoticed.
    if (!m_gravar) m_gravar = [](QSaveFile& f, const QByteArray& b) { return f.write(b) == b.size(); };
    if (!m_arquivo->open(QIODevice::WriteOnly))
        throw Erro(QStringLiteral("Não foi possível criar o arquivo \"%1\":\n%2")
                       .arg(QDir::toNativeSeparators(m_caminho), m_arquivo->errorString()));
}

ArquivoTexto::~ArquivoTexto()
{
    // Not concluded: the temporary file goes, the earlier file stays.
    if (m_arquivo && m_arquivo->isOpen()) m_arquivo->cancelWriting();
}

void ArquivoTexto::falhar() const
{
    throw Erro(QStringLiteral("Não foi possível gravar o arquivo \"%1\":\n%2\n\nO arquivo anterior foi mantido.")
                   .arg(QDir::toNativeSeparators(m_caminho), m_arquivo->errorString()));
}

void ArquivoTexto::Linha(const QString& texto)
{
    QByteArray b = cp1252::encode(texto);
    b.append("\r\n", 2);
    if (!m_gravar(*m_arquivo, b)) falhar();
    // Counted only after the write succeeded; Bytes does not count, so Linhas() covers text lines
    // alone.
    ++m_linhas;
}

void ArquivoTexto::Bytes(const QByteArray& bytes)
{
    if (!m_gravar(*m_arquivo, bytes)) falhar();
}

void ArquivoTexto::Concluir()
{
    // The rename happens here. QSaveFile also refuses the commit when an earlier write failed, and
    // it closes the file, which leaves the destructor nothing to cancel.
    if (!m_arquivo->commit()) falhar();
}

EmpresaExportacao LerEmpresa(db::Database& cadastros)
{
    db::sql::Statement q = db::sql::exec(cadastros, QStringLiteral("SELECT Sigla, CGC, UF FROM Cad_Empresa ORDER BY Empresa"));
    EmpresaExportacao e;
    if (q->next()) e = {q->value(0).toString(), q->value(1).toString(), q->value(2).toString()};
    db::sql::checkFetch(*q);
    return e;
}

QString ExportarMovimento(db::Database& banco, db::Database& cadastros, const ParametrosExportacao& p,
                          bool variante64, const Destino& destino)
{
    PrepararPasta(destino.pasta);
    const QString sigla = variante64 ? LerEmpresa(cadastros).Sigla : QString();
    // The name holds the day of the run and not the period, so a second run on the same day
    // replaces the first file even when its period differs.
    ArquivoTexto arquivo(destino, QStringLiteral("ExpCont") + DataNome(destino.hoje) + QStringLiteral(".txt"));
    LerCaixa(banco, p.inicio, p.final, [&](const LinhaCaixa& c) {
        arquivo.Linha(variante64 ? LinhaVariante64(c, sigla) : LinhaMovimento(c));
    });
    // Reached only when LerCaixa returned without throwing. A period without rows still produces a
    // file, an empty one.
    arquivo.Concluir();
    return arquivo.Caminho();
}

}
