/*
 * Builds the fixed-width SEF text file of a period from the company, freight document and client
 * tables. Gravar calls Linhas, which composes the records in file order (10, 11, 70, 88, 90), then
 * encodes them and writes them to disk. RegistroSEF appends each field where the previous one
 * ended, so the order of the chained calls is the layout itself, and the widths must add up to the
 * length given to the constructor. All lines are ready in memory before the file is opened, so a
 * value that does not fit stops the run with no file touched.
 */
#include "fiscal/ArquivoSEF.h"

#include "core/RegistroFixo.h"
#include "core/Rotinas.h"
#include "fiscal/Arredondamentos.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Exact.h"
#include "platform/db/Sql.h"

#include <QDir>
#include <QSaveFile>
#include <cmath>
#include <functional>

namespace fiscal {

namespace {

// The field routines of the file, one set for every record. Each names its
// field so a refusal tells the user which value does not fit.
class RegistroSEF {
public:
    // `referencia` names the document or client of the record ("documento
    // 123"), empty for the company's records.
    RegistroSEF(int comprimento, QString registro, QString referencia = {})
        : m_r(comprimento, QStringLiteral("Registro ") + registro), m_registro(std::move(registro)),
          m_referencia(std::move(referencia))
    {
    }

    // A constant as given.
    RegistroSEF& Fixo(const QString& s)
    {
        // Writing at the current position is what makes the calls chain: no field states its own
        // column, and inserting one shifts all that follow.
        m_r.Fixo(m_r.Posicao(), s);
        return *this;
    }
    // Text cut to its first n characters, blanks on the right.
    RegistroSEF& Texto(int n, const QString& s)
    {
        m_r.Texto(m_r.Posicao(), n, s);
        return *this;
    }
    // The text without accents (the file's 18 letters), width n.
    RegistroSEF& Simples(int n, const QString& s) { return Texto(n, Acentuacao(s, TabelaAcentos::Pares18CircunflexoA)); }
    // A number given by its digits (leading zeros mean nothing), zero-filled
    // to n; an empty text is 0.
    RegistroSEF& Numero(int n, const QString& campo, const QString& digitos)
    {
        // At least one digit is kept, so "000" becomes "0". The index is signed: for an empty text
        // the limit is -1 and the loop does not start.
        qsizetype i = 0;
        while (i < digitos.size() - 1 && digitos[i] == u'0') ++i;
        const QString d = digitos.mid(i);
        // Measured after the zeros are gone: "00123" fits a width of 3, "1234" is refused rather
        // than cut.
        if (d.size() > n) recusar(campo);
        m_r.Digitos(m_r.Posicao(), n, d);
        return *this;
    }
    RegistroSEF& Inteiro(int n, const QString& campo, qint64 v)
    {
        // The record has no place for a sign, so negatives are refused. With n = 5, 99999 passes
        // and 100000 does not.
        if (v < 0 || QString::number(v).size() > n) recusar(campo);
        m_r.Numero(m_r.Posicao(), n, v);
        return *this;
    }
    // An amount in cents (× 100, halves to even), zero-filled to n.
    RegistroSEF& Valor(int n, const QString& campo, const Exact& v)
    {
        // The only rounding of an amount: 1,845 gives 184.5 cents and is written as 184, while
        // 1,855 gives 185.5 and is written as 186.
        const int64_t c = v.scaled(arredondamento::ValorSEF);
        // For n = 4 the largest amount is 99,99, or 9999 cents. The comparison in double is exact
        // for the widths used here, 14 digits at most.
        if (c < 0 || double(c) >= std::pow(10.0, n)) recusar(campo);
        m_r.Centavos(m_r.Posicao(), n, qint64(c));
        return *this;
    }
    RegistroSEF& Data(const QDate& d)
    {
        m_r.Data(m_r.Posicao(), d, QStringLiteral("yyyyMMdd"));
        return *this;
    }
    RegistroSEF& Brancos(int n)
    {
        m_r.Brancos(m_r.Posicao(), n);
        return *this;
    }
    // The overload without arguments ends the chain and returns the finished line.
    QString Texto() const { return m_r.Texto(); }

private:
    // Gives, for example, "o valor do campo CFOP do registro 70 (documento 123) não cabe no
    // layout."; the part in brackets is left out when there is no reference.
    [[noreturn]] void recusar(const QString& campo) const
    {
        QString m = QStringLiteral("Arquivo SEF não gerado: o valor do campo %1 do registro %2").arg(campo, m_registro);
        if (!m_referencia.isEmpty()) m += QStringLiteral(" (%1)").arg(m_referencia);
        throw ErroSEF(m + QStringLiteral(" não cabe no layout."));
    }

    // Must stay declared before m_registro: members are initialised in this order, and the
    // constructor uses `registro` for m_r before moving it away.
    RegistroFixo m_r;
    QString m_registro;
    QString m_referencia;
};

// The texts stand in the order in which lerEmpresaSEF fills them by position, so a new or moved
// member must be matched there.
struct EmpresaSEF {
    QString CGC, Inscricao, RazaoSocial, Cidade, UF, Fax, Endereco, Bairro, CEP, Contato, Fone, CPFContato,
        EMailContato, NomeContador, CPFContador, CRCContador, FoneContador, FaxContador, EMailContador;
    // Kept last, outside the positional list, because it is a number and is assigned separately.
    qint64 Numero = 0;
};

// Reads only the first company in Empresa order. With an empty table the texts stay empty and
// Numero stays 0.
EmpresaSEF lerEmpresaSEF(db::Database& banco)
{
    EmpresaSEF e;
    const db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT CGC, Inscricao, RazaoSocial, Cidade, UF, Fax, Endereco, Numero, Bairro, CEP,"
                              " Contato, Fone, CPFContato, EMailContato, NomeContador, CPFContador, CRCContador,"
                              " FoneContador, FaxContador, EMailContador FROM Cad_Empresa ORDER BY Empresa"));
    QSqlQuery& q = *st;
    if (q.next()) {
        const auto t = [&](int i) { return q.value(i).toString(); };
        // Column 7 is missing from the list because it is Numero, set just below.
        e = {t(0),  t(1),  t(2),  t(3),  t(4),  t(5),  t(6),  t(8),  t(9), t(10),
             t(11), t(12), t(13), t(14), t(15), t(16), t(17), t(18), t(19)};
        e.Numero = q.value(7).toLongLong();
    }
    // next() returns false at the end of the rows and also on an error, so the query is checked
    // after reading.
    db::sql::checkFetch(q);
    return e;
}

double numSEF(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
// A null amount counts as zero, so it can be added to the others.
Currency dinheiroSEF(db::Backend b, const QVariant& v)
{
    return v.isNull() ? Currency() : Currency::fromRaw(db::sql::fromDb(b, db::FieldType::Money, v).toLongLong());
}

}

// Only the start date counts: a period from 1 March 2026 gives SEF032026.txt, and any other period
// starting in that month gives the same name.
QString ArquivoSEF::NomeArquivo(const QDate& inicio)
{
    return QStringLiteral("SEF") + inicio.toString(QStringLiteral("MMyyyy")) + QStringLiteral(".txt");
}

// Linhas reads the columns by position, 7 to 12 being the amounts it adds up, so their order must
// not change alone. The inner joins leave out a document without a matching client or CFOP.
QString ArquivoSEF::SQLFrete()
{
    // Only documents of the fiscal books, as every register reads them.
    return QStringLiteral(
        "SELECT Vendas.Documento, CFOP.CFOP, Cad_Clientes.CGC, Cad_Clientes.Inscricao, Cad_Clientes.UF,\n"
        "  Vendas.Emissao, Vendas.ICMS, Vendas.FretePeso, Vendas.FreteValor, Vendas.SecCat, Vendas.Despacho,\n"
        "  Vendas.Pedagio, Vendas.Outros\n"
        "FROM Vendas\n"
        "  INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente\n"
        "  INNER JOIN CFOP ON Vendas.CFOP = CFOP.Chave\n"
        "WHERE Vendas.Emissao BETWEEN ? AND ?\n"
        "  AND Vendas.Cancelado IS NULL\n"
        "  AND Vendas.ER = 'T'\n"
        "ORDER BY Vendas.Emissao, Vendas.Documento, Vendas.Chave");
}

// UNION removes the repeats between roles. Each of the four SELECTs has its own pair of date
// markers, so the caller binds eight values.
QString ArquivoSEF::SQLClientes()
{
    // A client in any of the four roles comes once; each role is read on
    // its own so the back-ends use their indexes.
    QStringList papeis;
    for (const char* papel : {"Cliente", "Remetente", "Cosignatario", "Redespacho"})
        papeis << QStringLiteral("SELECT Vendas.%1 FROM Vendas WHERE Vendas.Emissao BETWEEN ? AND ?"
                                 " AND Vendas.Cancelado IS NULL AND Vendas.ER = 'T'")
                      .arg(QLatin1String(papel));
    return QStringLiteral("SELECT Cad_Clientes.Cliente, Cad_Clientes.Nome, Cad_Clientes.CGC, Cad_Clientes.Inscricao,"
                          " Cad_Clientes.UF\n"
                          "FROM Cad_Clientes\n"
                          "WHERE Cad_Clientes.Cliente IN (")
           + papeis.join(QStringLiteral("\n  UNION "))
           + QStringLiteral(")\nORDER BY Cad_Clientes.Cliente");
}

// A period without documents still yields six lines: 10, 11, three of type 88, and 90.
QStringList ArquivoSEF::Linhas(const QDate& inicio, const QDate& fim)
{
    const db::Backend b = m_banco.backend();
    const QVariant de = db::sql::toDb(b, db::FieldType::DateTime, QDateTime(inicio, QTime(0, 0)));
    const QVariant ate = db::sql::toDb(b, db::FieldType::DateTime, QDateTime(fim, QTime(0, 0)));
    const EmpresaSEF e = lerEmpresaSEF(m_banco);
    // Used by both the first and the last record, whose lengths follow these sizes. With 14 and 9
    // digits, record 10 has 2 + 23 + 97 = 122 characters and record 90 has 2 + 23 + 96 = 121.
    const QString cgc = SomenteNumeros(e.CGC), ie = SomenteNumeros(e.Inscricao);
    QStringList linhas;

    // 10: company and period; the tax number and registration keep their
    // own lengths.
    linhas << RegistroSEF(2 + int(cgc.size() + ie.size()) + 35 + 30 + 2 + 10 + 8 + 8 + 4, QStringLiteral("10"))
                  .Fixo(QStringLiteral("10")).Fixo(cgc).Fixo(ie)
                  .Simples(35, e.RazaoSocial).Simples(30, e.Cidade).Texto(2, e.UF)
                  .Numero(10, QStringLiteral("Fax"), SomenteNumeros(e.Fax.left(10)))
                  .Data(inicio).Data(fim).Fixo(QStringLiteral("2311"))
                  .Texto();
    // 11: address.
    linhas << RegistroSEF(126, QStringLiteral("11"))
                  .Fixo(QStringLiteral("11")).Simples(34, e.Endereco).Inteiro(5, QStringLiteral("Numero"), e.Numero)
                  .Brancos(22).Simples(15, e.Bairro).Texto(8, e.CEP).Texto(28, e.Contato)
                  .Numero(12, QStringLiteral("Fone"), SomenteNumeros(e.Fone.left(12)))
                  .Texto();

    // 70: the freight documents.
    {
        const db::sql::Statement st = db::sql::exec(m_banco, SQLFrete(), {de, ate});
        QSqlQuery& q = *st;
        while (q.next()) {
            const QString documento = q.value(0).toString();
            const QDate emissao = db::sql::fromDb(b, db::FieldType::DateTime, q.value(5)).toDateTime().date();
            const Exact aliquota = Exact::fromDouble(numSEF(q.value(6)));
            Currency base;
            // The total of the document is the sum of its six freight amounts, from FretePeso to
            // Outros.
            for (int i = 7; i <= 12; ++i) base += dinheiroSEF(b, q.value(i));
            // ICMS × base ÷ 100, exact; the field rounds it once.
            const Exact icms = Exact(base) * aliquota / 100;
            RegistroSEF r(155, QStringLiteral("70"), QStringLiteral("documento ") + documento);
            r.Fixo(QStringLiteral("70"))
                .Numero(14, QStringLiteral("CNPJ do cliente"), SomenteNumeros(q.value(2).toString()))
                .Texto(14, SomenteNumeros(q.value(3).toString()))
                .Data(emissao)
                .Texto(2, q.value(4).toString())
                .Fixo(QStringLiteral("08U  "))
                .Numero(6, QStringLiteral("Documento"), SomenteNumeros(documento.left(6)))
                .Numero(4, QStringLiteral("CFOP"), SomenteNumeros(q.value(1).toString()))
                .Valor(13, QStringLiteral("Valor total"), Exact(base));
            // Without tax the base is written as zero too, although the total above keeps its
            // value. The 28 zeros replace two fields of 14, so the record still has 155
            // characters.
            if (icms > Exact())
                r.Valor(14, QStringLiteral("Base do ICMS"), Exact(base)).Valor(14, QStringLiteral("Valor do ICMS"), icms);
            else
                r.Fixo(QString(28, u'0'));
            // The rate goes in like an amount, with two decimals: 18 is written as 1800.
            r.Fixo(QStringLiteral("00000000000000000000000000002N"))
                .Data(emissao)
                .Brancos(12)
                .Valor(4, QStringLiteral("Alíquota do ICMS"), aliquota)
                .Fixo(QStringLiteral("00000"));
            linhas << r.Texto();
        }
        db::sql::checkFetch(q);
    }

    // 88: period, contact and accountant.
    linhas << RegistroSEF(24, QStringLiteral("88"))
                  .Fixo(QStringLiteral("880000000011000")).Fixo(inicio.toString(QStringLiteral("yyyyMM")))
                  .Fixo(QStringLiteral("NSN")).Texto();
    // The constant joins three parts: 88, the sequence 000000002 and the type 1020. The line
    // before it carries sequence 1 and the next one 3.
    linhas << RegistroSEF(128, QStringLiteral("88"))
                  .Fixo(QStringLiteral("880000000021020")).Simples(40, e.Contato)
                  .Texto(11, SomenteNumeros(e.CPFContato)).Texto(12, SomenteNumeros(e.Fone))
                  .Texto(50, e.EMailContato).Texto();
    // The name is cut to 40 characters but fills a field of 50, so at least ten blanks follow it.
    linhas << RegistroSEF(178, QStringLiteral("88"))
                  .Fixo(QStringLiteral("880000000031030"))
                  .Texto(50, Acentuacao(e.NomeContador, TabelaAcentos::Pares18CircunflexoA).left(40))
                  .Texto(11, SomenteNumeros(e.CPFContador)).Texto(10, e.CRCContador)
                  .Texto(12, SomenteNumeros(e.FoneContador)).Texto(12, SomenteNumeros(e.FoneContador))
                  .Texto(12, SomenteNumeros(e.FaxContador)).Fixo(QStringLiteral("000000"))
                  .Texto(50, e.EMailContador).Texto();

    // 88 1040: the clients with a tax number, numbered from 4 on.
    {
        // One pair of dates for each SELECT of SQLClientes, in marker order.
        const QVariantList periodo = {de, ate, de, ate, de, ate, de, ate};
        const db::sql::Statement st = db::sql::exec(m_banco, SQLClientes(), periodo);
        QSqlQuery& q = *st;
        // The three fixed lines above used 1 to 3, so the first client gets 000000004.
        int sequencia = 3;
        while (q.next()) {
            const QString cgcCliente = SomenteNumeros(q.value(2).toString());
            // Skipped before the increment, so a client without a tax number leaves no gap in the
            // sequence.
            if (q.value(2).toString().isEmpty()) continue;
            ++sequencia;
            const QString inscricao = q.value(3).toString();
            RegistroSEF r(97, QStringLiteral("88"), QStringLiteral("cliente ") + q.value(0).toString());
            r.Fixo(QStringLiteral("88")).Inteiro(9, QStringLiteral("sequência"), sequencia).Fixo(QStringLiteral("1040"))
                .Numero(14, QStringLiteral("CNPJ do cliente"), cgcCliente);
            // Accepted in any letter case. The word and its 8 blanks fill the same 14 positions as
            // a registration number.
            if (inscricao.toUpper() == u"ISENTO")
                r.Fixo(QStringLiteral("ISENTO")).Brancos(8);
            else
                r.Texto(14, SomenteNumeros(inscricao));
            r.Texto(2, q.value(4).toString()).Simples(35, q.value(1).toString()).Data(inicio).Data(fim)
                .Fixo(QStringLiteral("1"));
            linhas << r.Texto();
        }
        db::sql::checkFetch(q);
    }

    // 90: closing.
    linhas << RegistroSEF(2 + int(cgc.size() + ie.size()) + 96, QStringLiteral("90"))
                  .Fixo(QStringLiteral("90")).Fixo(cgc).Fixo(ie).Brancos(95).Fixo(QStringLiteral("1")).Texto();
    return linhas;
}

// Returns the full path of the file written; failures to build or save it are reported as ErroSEF.
QString ArquivoSEF::Gravar(const QDate& inicio, const QDate& fim, const QString& pasta)
{
    QStringList linhas;
    try {
        linhas = Linhas(inicio, fim);
    } catch (const RegistroFixo::Erro& e) {
        // Layout errors raised by RegistroFixo itself are turned into ErroSEF, so callers have one
        // type to handle for them.
        throw ErroSEF(QStringLiteral("Arquivo SEF não gerado: ") + e.mensagem());
    }
    QByteArray dados;
    // Windows-1252 uses one byte per character, so the widths counted in characters hold in bytes
    // too. The last line also ends in CR LF.
    for (const QString& l : linhas) dados += cp1252::encode(l) + "\r\n";
    const QString caminho = QDir(pasta).filePath(NomeArquivo(inicio));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier file of the same name as it was.
    QSaveFile arquivo(caminho);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dados) != dados.size() || !arquivo.commit())
        throw ErroSEF(QStringLiteral("Arquivo SEF não gerado: não foi possível gravar \"%1\": %2")
                          .arg(QDir::toNativeSeparators(caminho), arquivo.errorString()));
    return caminho;
}

}
