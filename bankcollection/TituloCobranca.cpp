/*
 * Turns rows of the receivables, contracts, client and company tables into plain structs, and
 * writes a contract title back through its table class. Both list readers append the caller's
 * condition to a fixed SELECT, let tituloCobranca fill the shared fields and then add their own;
 * the single-title readers are the same queries narrowed to one Chave2. Reading goes by column
 * name, so each SELECT and the helper that reads it have to change together. Database errors and a
 * missing company row leave as exceptions, while a missing title is an empty result.
 */
#include "bankcollection/TituloCobranca.h"

#include "receivables/Contratos.h"

#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "core/AjustesInstalacao.h"

#include <QSqlQuery>

namespace {

// Columns are read by name through the statement, which finds each name
// once (a name looked up at every read costs a round trip on Firebird).
QString textoCobranca(const db::sql::Statement& q, const char* campo)
{
    // A NULL column becomes an empty string here, so callers cannot tell NULL from blank; padding
    // on either side is dropped too.
    return q.value(QString::fromLatin1(campo)).toString().trimmed();
}

QDate dataCobranca(db::Database& banco, const db::sql::Statement& q, const char* campo)
{
    // The raw value goes through fromDb first because the form in which a date arrives depends on
    // the backend; a result that holds no date ends as an invalid QDate.
    return db::sql::fromDb(banco.backend(), db::FieldType::Date, q.value(QString::fromLatin1(campo))).toDate();
}

Currency moedaCobranca(const db::sql::Statement& q, const char* campo)
{
    // A NULL amount reads as 0.0, so it ends up the same as a stored zero.
    return Currency::fromDouble(q.value(QString::fromLatin1(campo)).toDouble());
}

// The paying client's columns (alias k) that the title readers select: its
// billing address lives in reused columns.
const QString kColunasClienteCobranca = QStringLiteral(
    "k.Nome, k.Tipo AS Pessoa, k.CGC, k.Inscricao, k.Fone, k.EMail, k.Taxa, k.PlanoContas, "
    "k.Banco2 AS EnderecoCobranca, k.RefPessoal1 AS BairroCobranca, k.RefPessoal2 AS CidadeCobranca, "
    "k.AG2 AS UFCobranca, k.CC2 AS CEPCobranca ");

// Needs every alias of kColunasClienteCobranca in the statement. The client's k.Tipo travels as
// Pessoa because LerTitulosReceber also selects the title's own c.Tipo, and two columns of one
// name could not be told apart by name. The LEFT JOIN keeps a title whose client row is gone: all
// these columns are then NULL, giving empty texts and a Taxa of 0.
void clienteCobranca(const db::sql::Statement& q, TituloReceber& t)
{
    t.Nome = textoCobranca(q, "Nome");
    t.Pessoa = textoCobranca(q, "Pessoa");
    t.CGC = textoCobranca(q, "CGC");
    t.Inscricao = textoCobranca(q, "Inscricao");
    t.Fone = textoCobranca(q, "Fone");
    t.EMail = textoCobranca(q, "EMail");
    t.Taxa = q.value(QStringLiteral("Taxa")).toDouble();
    t.PlanoContas = textoCobranca(q, "PlanoContas");
    t.Endereco = textoCobranca(q, "EnderecoCobranca");
    t.Bairro = textoCobranca(q, "BairroCobranca");
    t.Cidade = textoCobranca(q, "CidadeCobranca");
    t.UF = textoCobranca(q, "UFCobranca");
    t.CEP = textoCobranca(q, "CEPCobranca");
}

// The columns every title reader selects, contract or receivable alike.
TituloReceber tituloCobranca(db::Database& banco, const db::sql::Statement& q)
{
    // Only columns present in both SELECTs may be read here; one that exists in CAReceber alone
    // belongs in the loop of LerTitulosReceber.
    TituloReceber t;
    t.Chave = textoCobranca(q, "Chave");
    t.Chave2 = q.value(QStringLiteral("Chave2")).toLongLong();
    t.Documento = textoCobranca(q, "Documento");
    t.Emissao = dataCobranca(banco, q, "Emissao");
    t.Vencimento = dataCobranca(banco, q, "Vencimento");
    t.Valor = moedaCobranca(q, "Valor");
    t.Cliente = textoCobranca(q, "Cliente");
    t.Portador = textoCobranca(q, "Portador");
    t.NossoNumero = textoCobranca(q, "NossoNumero");
    t.Cobranca = dataCobranca(banco, q, "Cobranca");
    // NULL has to be tested before converting, since toLongLong would turn it into 0 and the title
    // would seem to carry a Unificado of 0.
    const QVariant unificado = q.value(QStringLiteral("Unificado"));
    if (!unificado.isNull()) t.Unificado = unificado.toLongLong();
    clienteCobranca(q, t);
    return t;
}

}

EmpresaCobranca LerEmpresaCobranca(db::Database& banco)
{
    // With several company rows the one with the lowest Empresa is used; the rest are never
    // fetched.
    db::sql::Statement q = db::sql::exec(
        banco, QStringLiteral("SELECT RazaoSocial, Fantasia, Sigla, CGC, Inscricao, Endereco, Bairro, Cidade, UF, CEP, "
                              "Fone, Fax, Email, PercentualMulta, TaxaBoleto, MensDuplicata1, MensDuplicata2, "
                              "MensDuplicata3 FROM Cad_Empresa ORDER BY Empresa"));
    if (!q->next()) throw db::Error(QStringLiteral("Os dados da empresa não estão cadastrados."));
    EmpresaCobranca e;
    e.RazaoSocial = textoCobranca(q, "RazaoSocial");
    e.Fantasia = textoCobranca(q, "Fantasia");
    e.Sigla = textoCobranca(q, "Sigla");
    e.CGC = textoCobranca(q, "CGC");
    e.Inscricao = textoCobranca(q, "Inscricao");
    e.Endereco = textoCobranca(q, "Endereco");
    e.Bairro = textoCobranca(q, "Bairro");
    e.Cidade = textoCobranca(q, "Cidade");
    e.UF = textoCobranca(q, "UF");
    e.CEP = textoCobranca(q, "CEP");
    e.Fone = textoCobranca(q, "Fone");
    e.Fax = textoCobranca(q, "Fax");
    e.Email = textoCobranca(q, "Email");
    e.PercentualMulta = q.value(QStringLiteral("PercentualMulta")).toDouble();
    e.TaxaBoleto = q.value(QStringLiteral("TaxaBoleto")).toDouble();
    // Message lines are printed as typed, leading blanks included.
    e.MensDuplicata1 = q.value(QStringLiteral("MensDuplicata1")).toString();
    e.MensDuplicata2 = q.value(QStringLiteral("MensDuplicata2")).toString();
    e.MensDuplicata3 = q.value(QStringLiteral("MensDuplicata3")).toString();
    return e;
}

// The condition is pasted directly after WHERE, so it can't be empty, and values can only enter
// through "?" in the order of `valores`. Row order is whatever the condition's own ORDER BY gives;
// without one it is undefined.
QList<TituloReceber> LerTitulosReceber(db::Database& banco, const QString& condicao, const QVariantList& valores)
{
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral(
            "SELECT c.Chave, c.Chave2, c.Documento, c.Emissao, c.Vencimento, c.Valor, c.Valor2, c.VLOriginal, "
            "c.Cliente, c.Portador, c.NossoNumero, c.Cobranca, c.Cheque, c.Responsavel, c.Tipo, c.Agencia, "
            "c.Banco, c.PP, c.Unificado, c.TaxaBoleto, ")
            + kColunasClienteCobranca
            + QStringLiteral("FROM CAReceber c LEFT JOIN Cad_Clientes k ON k.Cliente = c.Cliente WHERE ") + condicao,
        valores);
    QList<TituloReceber> lista;
    while (q->next()) {
        // DocVenda, TpRecebimento and the second client's fields are not in this SELECT and keep
        // their empty defaults; a caller that needs them fills them afterwards.
        TituloReceber t = tituloCobranca(banco, q);
        t.Valor2 = moedaCobranca(q, "Valor2");
        t.VlOriginal = moedaCobranca(q, "VLOriginal");
        t.Cheque = textoCobranca(q, "Cheque");
        t.Responsavel = textoCobranca(q, "Responsavel");
        t.Tipo = textoCobranca(q, "Tipo");
        t.Agencia = textoCobranca(q, "Agencia");
        t.Banco = textoCobranca(q, "Banco");
        t.PP = textoCobranca(q, "PP");
        t.TaxaBoleto = q.value(QStringLiteral("TaxaBoleto")).toDouble();
        lista.append(t);
    }
    // next() returns false both at the end of the rows and when a fetch fails, so the check after
    // the loop keeps a broken-off read from passing as a complete, shorter list.
    db::sql::checkFetch(*q);
    return lista;
}

// Same contract for `condicao` and `valores` as LerTitulosReceber, but over Contratos, so a
// condition may name only columns of that table and of the client.
QList<TituloReceber> LerTitulosContrato(db::Database& banco, const QString& condicao, const QVariantList& valores)
{
    db::sql::Statement q = db::sql::exec(
        banco,
        QStringLiteral(
            "SELECT c.Chave, c.Chave2, c.Documento, c.Emissao, c.Vencimento, c.Valor, c.Cliente, c.Portador, "
            "c.NossoNumero, c.Cobranca, c.Unificado, ")
            + kColunasClienteCobranca
            + QStringLiteral("FROM Contratos c LEFT JOIN Cad_Clientes k ON k.Cliente = c.Cliente WHERE ") + condicao,
        valores);
    QList<TituloReceber> lista;
    while (q->next()) {
        TituloReceber t = tituloCobranca(banco, q);
        // A contract title keeps one amount: it is also its original value.
        t.Valor2 = t.Valor;
        // Filling all three amounts lets code that works with Valor2 or VlOriginal treat both
        // kinds of title alike: a Valor of 150.00 gives 150.00 in each.
        t.VlOriginal = t.Valor;
        lista.append(t);
    }
    // As in LerTitulosReceber, this separates a failed fetch from the end of the rows.
    db::sql::checkFetch(*q);
    return lista;
}

// Goes through the list reader so that one title and many are filled by the same code; no row is a
// normal answer here, not an error.
std::optional<TituloReceber> LerTituloContrato(db::Database& banco, qint64 chave2)
{
    const QList<TituloReceber> l = LerTitulosContrato(banco, QStringLiteral("c.Chave2 = ?"), {chave2});
    if (l.isEmpty()) return std::nullopt;
    return l.first();
}

std::optional<TituloReceber> LerTituloReceber(db::Database& banco, qint64 chave2)
{
    const QList<TituloReceber> l = LerTitulosReceber(banco, QStringLiteral("c.Chave2 = ?"), {chave2});
    if (l.isEmpty()) return std::nullopt;
    return l.first();
}

// The filter narrows the table to the one row before it opens, so Edit works on that title. `f`
// should only set fields: Edit, Post and Close are done here. If `f` throws, Post is not reached
// and the exception goes on to the caller.
void EditarTituloContrato(db::Database& banco, qint64 chave2,
                          const std::function<void(receivables::TabelaContratos&)>& f)
{
    receivables::TabelaContratos tabela(banco);
    tabela.SetFilter({db::Condition{QStringLiteral("Chave2"), db::Op::Eq, chave2}});
    tabela.Open();
    // Checked before Edit because the title may have been deleted since the caller read its key.
    if (tabela.IsEmpty()) throw db::Error(QStringLiteral("O título de contrato %1 não existe mais.").arg(chave2));
    tabela.Edit();
    f(tabela);
    // Post reports a refusal by returning false, which is turned into an exception so that a
    // caller cannot go on as if the title had been changed.
    if (!tabela.Post()) throw db::Error(QStringLiteral("O título de contrato %1 não foi gravado.").arg(chave2));
    tabela.Close();
}

// Takes the initial value from a freshly built AjustesInstalacao, not from config::Instalacao(),
// so the settings of this installation have no influence on it.
QString AceiteFaturaPadrao() { return config::AjustesInstalacao().AceiteDuplicataFatura; }

// Copies the settings into a plain struct, so forms keep the texts they were given and need no
// access to the configuration.
TextosCobranca LerTextosCobranca()
{
    const config::AjustesInstalacao& a = config::Instalacao();
    TextosCobranca t;
    t.AceiteFatura = a.AceiteDuplicataFatura;
    t.AceiteFatura362 = a.AceiteDuplicataFatura362;
    t.LocalEmissao = a.LocalEmissaoDuplicata;
    t.PastaLogosBancos = a.PastaLogosBancos;
    t.LogoComprovante = a.LogoComprovante;
    return t;
}
