/*
 * Copies the open document into one plain value for the file writers, and holds the writers
 * installed for the process. The header and client come from the current row of vendas, while
 * seller, plates and company are looked up in the database, the company's city through the code
 * its own row gives. The value keeps no link to the datasets, but reading it moves the cursors of
 * estoque and nfvenda.
 */
#include "sales/ExportacaoFrete.h"

#include "platform/db/Sql.h"

namespace sales {

namespace {

ArquivosFrete& arquivosFreteGlobais()
{
    // Built on the first call, so it exists whenever a caller first installs or asks for the
    // writers.
    static ArquivosFrete a;
    return a;
}

// First row of a one-row lookup; the columns as text (empty without a row).
QStringList linhaExportacaoFrete(db::Database& banco, const QString& sql, const QVariantList& valores, int colunas)
{
    db::sql::Statement q = db::sql::exec(banco, sql, valores);
    QStringList r;
    if (q->next())
        for (int i = 0; i < colunas; ++i) r << q->value(i).toString();
    db::sql::checkFetch(*q);
    while (r.size() < colunas) r << QString();
    return r;
}

}

DocumentoExportacao LerDocumentoExportacao(db::Database& banco, db::Dataset& vendas, db::Dataset& nfvenda,
                                           db::Dataset& estoque)
{
    auto v = [&](const char* c) -> db::Field& { return vendas.FieldByName(QString::fromLatin1(c)); };
    DocumentoExportacao d;
    d.Documento = v("Documento").AsString();
    d.Emissao = v("Emissao").AsDate();
    d.ValorNF = v("ValorNF").AsCurrency();
    d.Coleta = v("Coleta").AsString();
    d.Entrega = v("Entrega").AsString();
    d.FretePorConta = v("FretePorConta").AsString();
    d.Manifesto = v("Manifesto").AsString();
    d.ICMSubstValor = v("ICMSubstValor").AsCurrency();
    d.Base = v("Base").AsCurrency();
    d.NomeVendedor = v("NomeVendedor").AsString();
    d.DescricaoNaturezaCarga = v("DescricaoNaturezaCarga").AsString();
    // The braces fill ParteDocumento by position. Its members are all text, so a swapped pair
    // would still compile; Estado lands in UF.
    d.Cliente = {v("Nome").AsString(),     v("CGC").AsString(),    v("Inscricao").AsString(),
                 v("Endereco").AsString(), v("Bairro").AsString(), v("CEP").AsString(),
                 v("Cidade").AsString(),   v("Estado").AsString(), v("Fone").AsString()};

    d.CGCVendedor = linhaExportacaoFrete(banco, QStringLiteral("SELECT CPF FROM Cad_Vendedor WHERE Vendedor = ?"),
                                         {v("Vendedor").AsString()}, 1)[0];
    const QString placa = QStringLiteral("SELECT Placa FROM Placas WHERE Chave = ?");
    d.PlacaCavalo = linhaExportacaoFrete(banco, placa, {v("PlacaCavalo").AsInteger()}, 1)[0];
    // 0 means no trailer: the lookup is skipped and PlacaCarreta stays empty.
    d.ComCarreta = v("PlacaCarreta").AsInteger() != 0;
    if (d.ComCarreta) d.PlacaCarreta = linhaExportacaoFrete(banco, placa, {v("PlacaCarreta").AsInteger()}, 1)[0];

    // Only the first company in Empresa order is used. The tenth column, IBGECidade, is no part of
    // Empresa; it is the key for the city lookup that follows, so the order of the two queries
    // matters.
    const QStringList e = linhaExportacaoFrete(
        banco,
        QStringLiteral("SELECT RazaoSocial, CGC, Inscricao, Endereco, Bairro, CEP, Cidade, UF, Fone, IBGECidade "
                       "FROM Cad_Empresa ORDER BY Empresa"),
        {}, 10);
    d.Empresa = {e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]};
    const QStringList m = linhaExportacaoFrete(
        banco, QStringLiteral("SELECT Cidade, UF FROM MunicipiosIBGE WHERE IBGECidade = ?"), {e[9]}, 2);
    d.CidadeEmpresa = m[0];
    d.UFEmpresa = m[1];

    // Without an open dataset or a row, Semana keeps its 0. Otherwise the cursor is left on the
    // first stock row.
    if (estoque.Active() && !estoque.IsEmpty()) {
        estoque.First();
        d.Semana = estoque.FieldByName(QStringLiteral("Semana")).AsFloat();
    }
    if (nfvenda.Active()) {
        for (nfvenda.First(); !nfvenda.Eof(); nfvenda.Next()) {
            auto n = [&](const char* c) -> db::Field& { return nfvenda.FieldByName(QString::fromLatin1(c)); };
            // Values go in by position, in the order NFeTransportada declares its members, so a
            // new member there must be matched here.
            d.NFe << NFeTransportada{n("NF").AsString(),         n("Serie").AsString(),
                                     n("Emissao").AsDate(),      n("Valor").AsCurrency(),
                                     n("ICMS").AsCurrency(),     n("ICMSSubst").AsCurrency(),
                                     n("Peso").AsFloat(),        n("UFEmitente").AsString(),
                                     n("CNPJEmitente").AsString(), n("InscricaoEmitente").AsString()};
        }
        nfvenda.First();
    }
    return d;
}

// Replaces both writers together; a member left empty in the argument removes the writer installed
// before.
void DefinirArquivosFrete(ArquivosFrete a) { arquivosFreteGlobais() = std::move(a); }
// The reference is to the live holder, so a later installation shows through it.
const ArquivosFrete& ArquivosFreteInstalados() { return arquivosFreteGlobais(); }

}
