#include "fiscal/MDFe.h"

#include "core/Numeracao.h"
#include "platform/db/Expect.h"
#include "platform/db/Schema.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "sales/FreightPosting.h"

namespace fiscal {

void DeclararTabelasMDFe()
{
    if (db::Schema::find(QStringLiteral("MDFeCabecalho"))) return;
    db::Schema::add(db::TableDef("MDFeCabecalho")
        .autoIncrement("MDfe").text("DataHoraEmissao", 20).text("Documento", 20).text("Protocolo", 20)
        .text("Encerrado", 1).text("Cancelado", 1)
        .text("PlacaPrincipal", 7).real("TaraPrincipal").withoutSign().text("Condutor", 50).text("CPF", 11)
        .text("PlacaReboque", 7).real("TaraReboque").withoutSign().real("CapacidadeKG").withoutSign()
        .real("CapacidadeM3").withoutSign()
        .text("IBGECidade", 7).text("UF", 2).text("Seguradora", 50).text("CNPJ", 14).text("ChaveMDFe", 44)
        .text("Apolice", 20).text("Averbacao", 20)
        .text("PedagioFornecedor", 20).text("PedagioPagamento", 20).text("PedagioComprovante", 20)
        .money("PedagioValor").withoutSign()
        .uniqueIndex({"Documento"}, "UX_MDFeCabecalho_Documento"));
    // `Chave` only identifies a row (the window never shows it); the
    // documents are read in the order they were added.
    db::Schema::add(db::TableDef("MDFeDetalhe")
        .autoIncrement("Chave").integer("MDFe").text("Documento", 20).dateTime("Emissao").text("Cliente", 5)
        .real("Bruto").withoutSign().real("TotalVenda").text("ChaveCTe", 44)
        .index({"MDFe"}, false, "IX_MDFeDetalhe_MDFe"));
    db::Schema::add(db::TableDef("MDFePercurso")
        .integer("MDFe").autoIncrement("Chave").text("UF", 2)
        .index({"MDFe", "Chave"}, false, "IX_MDFePercurso_MDFe"));
}

QString NumerarMDFe(db::Database& banco)
{
    QString numero;
    db::inTransaction(banco, [&] {
        numero = core::ProximoNumero(banco, QStringLiteral("Numeracao"), QStringLiteral("MDFe"));
        // The key and the printout carry six digits: a seventh is refused,
        // and the rollback leaves the counter at 999999.
        if (numero.size() > 6) throw db::Error(MensagemNumeracaoMDFeEsgotada);
    });
    return numero;
}

QString SqlVendasDisponiveis()
{
    return QStringLiteral(
        "SELECT Cad_Clientes.Cliente, Cad_Clientes.Cidade, Cad_Clientes.IBGECidade, Cad_Clientes.Nome, "
        "Cad_Clientes.UF, Vendas.Documento, Vendas.Emissao, Vendas.Bruto, "
        "COALESCE(Vendas.FretePeso, 0) + COALESCE(Vendas.FreteValor, 0) + COALESCE(Vendas.SecCat, 0) + "
        "COALESCE(Vendas.Despacho, 0) + COALESCE(Vendas.Pedagio, 0) + COALESCE(Vendas.Awb, 0) + "
        "COALESCE(Vendas.Outros, 0) + COALESCE(Vendas.AdValorem, 0) AS TotalVendas, "
        "Estoque.Semana, Vendas.ChaveCTe, Vendas.Chave "
        "FROM Vendas INNER JOIN Cad_Clientes ON Vendas.Cliente = Cad_Clientes.Cliente "
        "INNER JOIN Estoque ON Vendas.Chave = Estoque.Chave1 "
        "WHERE Vendas.Emissao >= :Inicio AND Vendas.Emissao < :Fim AND Vendas.Cancelado IS NULL "
        "AND Vendas.ER = 'T' AND Vendas.Impresso = 'T' AND Estoque.Tipo = :Tipo "
        "ORDER BY Vendas.Documento, Vendas.Chave");
}

QList<QPair<QString, QVariant>> ParametrosVendasDisponiveis(db::Backend b, const QDate& dia)
{
    // A day as a range: a stored time of day must not hide a document.
    return {{QStringLiteral("Inicio"), db::sql::toDb(b, db::FieldType::DateTime, QDateTime(dia, QTime(0, 0)))},
            {QStringLiteral("Fim"), db::sql::toDb(b, db::FieldType::DateTime, QDateTime(dia.addDays(1), QTime(0, 0)))},
            {QStringLiteral("Tipo"), sales::TipoServicoFrete}};
}

std::vector<VendaMDFe> VendasDisponiveis(db::Database& banco, const QDate& dia)
{
    QString texto = SqlVendasDisponiveis();
    QVariantList valores;
    for (const auto& [nome, valor] : ParametrosVendasDisponiveis(banco.backend(), dia)) {
        texto.replace(QLatin1Char(':') + nome, QStringLiteral("?"));
        valores << valor;
    }
    db::sql::Statement st = db::sql::exec(banco, texto, valores);
    std::vector<VendaMDFe> r;
    while (st->next()) {
        VendaMDFe v;
        v.cliente = st->value(0).toString();
        v.documento = st->value(5).toString();
        v.emissao = db::sql::fromDb(banco.backend(), db::FieldType::DateTime, st->value(6)).toDateTime();
        v.totalVenda = st->value(8).toDouble();
        v.bruto = st->value(9).toDouble();
        v.chaveCTe = st->value(10).toString();
        r.push_back(v);
    }
    db::sql::checkFetch(*st);
    return r;
}

std::shared_ptr<db::Parent> PaiDoManifesto(db::Database& banco)
{
    auto p = std::make_shared<db::Parent>(banco, QStringLiteral("MDFeCabecalho"));
    p->link(QStringLiteral("MDfe"), QStringLiteral("MDFe"))
        .notTrue(QStringLiteral("Encerrado"))
        .notTrue(QStringLiteral("Cancelado"))
        .isNull(QStringLiteral("Protocolo"));
    return p;
}

bool ManifestoAberto(const QString& encerrado, const QString& cancelado, const QString& protocolo)
{
    return encerrado.trimmed() != u"T" && cancelado.trimmed() != u"T" && protocolo.trimmed().isEmpty();
}

QString AdicionarVendaMDFe(db::Database& banco, qlonglong mdfe, const VendaMDFe& venda)
{
    QString recusa;
    db::inTransaction(banco, [&] {
        db::sql::Statement cab = db::sql::exec(
            banco, QStringLiteral("SELECT Encerrado, Cancelado, Protocolo FROM MDFeCabecalho WHERE MDfe = ?"), {mdfe});
        if (!cab->next()) {
            db::sql::checkFetch(*cab);
            recusa = QStringLiteral("Grave o MDFe antes de adicionar vendas.");
            return;
        }
        if (cab->value(0).toString() == u"T") recusa = MensagemMDFeEncerrado;
        else if (cab->value(1).toString() == u"T") recusa = MensagemMDFeCancelado;
        else if (!cab->value(2).toString().trimmed().isEmpty()) recusa = MensagemMDFeAutorizado;
        if (!recusa.isEmpty()) return;
        db::sql::Statement ja = db::sql::exec(
            banco, QStringLiteral("SELECT COUNT(*) FROM MDFeDetalhe WHERE MDFe = ? AND Documento = ?"),
            {mdfe, venda.documento});
        if (ja->next() && ja->value(0).toLongLong() > 0) {
            recusa = MensagemDocumentoJaIncluido;
            return;
        }
        // One manifest unloads in one state: the state of the documents it
        // already carries.
        const auto estadoDe = [&](const QString& cliente) {
            db::sql::Statement st =
                db::sql::exec(banco, QStringLiteral("SELECT UF FROM Cad_Clientes WHERE Cliente = ?"), {cliente});
            return st->next() ? st->value(0).toString().trimmed().toUpper() : QString();
        };
        db::sql::Statement primeiro = db::sql::exec(
            banco, QStringLiteral("SELECT Cliente FROM MDFeDetalhe WHERE MDFe = ? ORDER BY Chave"), {mdfe});
        if (primeiro->next()) {
            const QString doManifesto = estadoDe(primeiro->value(0).toString());
            const QString doDocumento = estadoDe(venda.cliente);
            if (doDocumento != doManifesto) {
                recusa = MensagemOutroEstadoDescarga.arg(venda.documento, doDocumento, doManifesto);
                return;
            }
        }
        const db::Backend b = banco.backend();
        db::sql::exec(banco,
                      QStringLiteral("INSERT INTO MDFeDetalhe (MDFe, Documento, Emissao, Cliente, Bruto, TotalVenda, "
                                     "ChaveCTe) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {mdfe, venda.documento, db::sql::toDb(b, db::FieldType::DateTime, venda.emissao), venda.cliente,
                       venda.bruto, venda.totalVenda,
                       venda.chaveCTe.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                          : QVariant(venda.chaveCTe.trimmed())});
    });
    return recusa;
}

QString PodeExcluirMDFe(db::Database& banco, qlonglong mdfe, bool* pode)
{
    db::sql::Statement st =
        db::sql::exec(banco, QStringLiteral("SELECT Protocolo FROM MDFeCabecalho WHERE MDfe = ?"), {mdfe});
    const bool autorizado = st->next() && !st->value(0).toString().trimmed().isEmpty();
    *pode = !autorizado;
    return autorizado ? MensagemExcluirAutorizado : MensagemExcluirMDFe;
}

void ExcluirMDFe(db::Database& banco, qlonglong mdfe)
{
    db::inTransaction(banco, [&] {
        db::sql::Statement st =
            db::sql::exec(banco, QStringLiteral("SELECT Protocolo FROM MDFeCabecalho WHERE MDfe = ?"), {mdfe});
        if (st->next() && !st->value(0).toString().trimmed().isEmpty()) throw db::Error(MensagemExcluirAutorizado);
        db::sql::exec(banco, QStringLiteral("DELETE FROM MDFeDetalhe WHERE MDFe = ?"), {mdfe});
        db::sql::exec(banco, QStringLiteral("DELETE FROM MDFePercurso WHERE MDFe = ?"), {mdfe});
        db::sql::exec(banco, QStringLiteral("DELETE FROM MDFeCabecalho WHERE MDfe = ?"), {mdfe});
    });
}

namespace {
QString colunaEventoMDFe(EventoMDFe e)
{
    return e == EventoMDFe::Cancelamento ? QStringLiteral("Cancelado") : QStringLiteral("Encerrado");
}
}

db::Expect MDFeParaEvento(db::Database& banco, EventoMDFe evento, const ManifestoNaTela& tela)
{
    db::Expect e(banco, QStringLiteral("MDFeCabecalho"));
    e.equals(QStringLiteral("MDfe"), tela.mdfe).equals(QStringLiteral("Protocolo"), tela.protocolo);
    const QString propria = colunaEventoMDFe(evento);
    for (const auto& [coluna, mostrado] : {std::pair{QStringLiteral("Cancelado"), tela.cancelado},
                                           std::pair{QStringLiteral("Encerrado"), tela.encerrado}}) {
        if (coluna != propria && mostrado == u"T") e.equals(coluna, QStringLiteral("T"));
        else e.notTrue(coluna);
    }
    return e;
}

void GravarEventoMDFe(db::Database& banco, EventoMDFe evento, const ManifestoNaTela& tela)
{
    db::inTransaction(banco, [&] {
        MDFeParaEvento(banco, evento, tela).lock();
        // The column is one of two fixed names, never a typed text.
        db::sql::exec(banco, QStringLiteral("UPDATE MDFeCabecalho SET %1 = 'T' WHERE MDfe = ?").arg(colunaEventoMDFe(evento)),
                      {tela.mdfe});
    });
}

db::Expect MDFeSemAutorizacao(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado)
{
    db::Expect e(banco, QStringLiteral("MDFeCabecalho"));
    e.equals(QStringLiteral("MDfe"), mdfe).equals(QStringLiteral("Protocolo"), protocoloMostrado);
    return e;
}

void GuardarChaveMDFe(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado, const QString& chave)
{
    db::inTransaction(banco, [&] {
        MDFeSemAutorizacao(banco, mdfe, protocoloMostrado).lock();
        db::sql::exec(banco, QStringLiteral("UPDATE MDFeCabecalho SET ChaveMDFe = ? WHERE MDfe = ?"), {chave, mdfe});
    });
}

void GravarAutorizacaoMDFe(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado,
                           const QString& dataHora, const QString& protocolo)
{
    db::inTransaction(banco, [&] {
        MDFeSemAutorizacao(banco, mdfe, protocoloMostrado).lock();
        db::sql::exec(banco, QStringLiteral("UPDATE MDFeCabecalho SET DataHoraEmissao = ?, Protocolo = ? WHERE MDfe = ?"),
                      {dataHora, protocolo, mdfe});
    });
}

}
