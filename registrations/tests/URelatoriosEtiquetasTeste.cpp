/*
 * Prepares the databases of the label and report tests and reads back what the routines leave
 * behind. A test opens a database with Abrir, fills it with the insert helpers, runs the code
 * under test, and then compares a stored value, the text of a PDF or the bytes of a file.
 */
#include "URelatoriosEtiquetasTeste.h"

#include "core/Tabelas.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/testsupport/BancoTeste.h"

#include <QFile>
#include <QProcess>

namespace etiquetas_teste {

bool Abrir(db::Database& d, db::Backend tipo, QTemporaryDir& pasta, QString* motivo)
{
    // Unavailable back-end: false with an empty reason (the test skips).
    if (!bancoteste::Abrir(d, tipo, pasta, motivo)) return false;
    // The neighbouring tables are declared before CriarTabelas runs, so declaration and creation
    // stay in that order.
    DeclararTabelasVizinhas();
    core::CriarTabelas(d);
    return true;
}

void InserirCliente(db::Database& d, const ClienteTeste& c)
{
    // A birthday given as a QDate is stored as that day at midnight; a null one stays null, so
    // clients without a birthday can be tested.
    Inserir(d, QStringLiteral("Cad_Clientes"),
            {{"Cliente", c.Cliente}, {"Nome", c.Nome}, {"Aniversario", c.Aniversario.isNull() ? QVariant() : QVariant(QDateTime(c.Aniversario.toDate(), QTime(0, 0)))},
             {"Tipo", c.Tipo}, {"UF", c.UF}, {"MalaDireta", c.MalaDireta}, {"Bloqueio", c.Bloqueio},
             {"CCorrente", c.CCorrente}, {"Endereco", c.Endereco}, {"Bairro", c.Bairro}, {"Cidade", c.Cidade}, {"CEP", c.CEP}});
}

const report::DadosEmpresa& Empresa()
{
    // One shared instance, so the row written by InserirEmpresa and the values a test expects come
    // from the same source.
    static const report::DadosEmpresa e{QStringLiteral("Transportes Andorinha Ltda"), QStringLiteral("Rua das Flores, 10"),
                                        QStringLiteral("Centro"), QStringLiteral("Cuiabá"), QStringLiteral("MT"),
                                        QStringLiteral("12.345.678/0001-90"), QStringLiteral("13.123.456-7"),
                                        QStringLiteral("contato@andorinha.com.br")};
    return e;
}

void InserirEmpresa(db::Database& d)
{
    const report::DadosEmpresa& e = Empresa();
    Inserir(d, QStringLiteral("Cad_Empresa"),
            {{"RazaoSocial", e.RazaoSocial}, {"Endereco", e.Endereco}, {"Bairro", e.Bairro}, {"Cidade", e.Cidade},
             {"UF", e.UF}, {"CGC", e.CGC}, {"Inscricao", e.Inscricao}, {"Email", e.Email}});
}

QVariant Valor(db::Database& d, const QString& tabela, const QString& coluna, const QString& chave, const QString& valorChave)
{
    // The table and the column must both be declared in the schema: the declared type decides how
    // fromDb turns the raw value into its C++ form.
    const db::ColumnDef* c = db::Schema::find(tabela)->column(coluna);
    db::sql::Statement qSt = db::sql::exec(d, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(coluna, tabela, chave), {valorChave});
    QSqlQuery& q = *qSt;
    // Reads the first matching row only; when no row has the key, the result is an invalid
    // QVariant.
    QVariant v = q.next() ? db::sql::fromDb(d.backend(), c->type, q.value(0)) : QVariant();
    return v;
}

QString TextoDoPdf(const QString& caminho)
{
    QProcess p;
    // The final "-" sends the text to standard output, where it is read as UTF-8. A program that
    // does not start, or runs past 60 seconds, gives an empty string.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), caminho, QStringLiteral("-")});
    if (!p.waitForFinished(60000)) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QByteArray LerArquivo(const QString& caminho)
{
    QFile f(caminho);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}
