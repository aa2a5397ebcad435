#include "fiscal/MDFe.h"

#include "core/InsercaoComChave.h"
#include "core/Numeracao.h"
#include "fiscal/ChaveAcesso.h"
#include "fiscal/DocumentoFiscal.h"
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
        // The send awaiting the authority's answer: its mark, the receipt
        // and the send's result the query is asked with, and the reception
        // time the authorisation stores as `DataHoraEmissao`.
        .text("Enviado", 1).text("ReciboMDFe", 20).memo("ResultadoEnvio").text("DataHoraRecebido", 20)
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
        v.bruto = st->value(8).toDouble();
        v.chaveCTe = st->value(9).toString();
        v.chave = st->value(10).toString();
        r.push_back(v);
    }
    db::sql::checkFetch(*st);
    for (VendaMDFe& v : r) v.totalVenda = ValorDoConhecimento(banco, v.chave).toDouble();
    return r;
}

Currency ValorDoConhecimento(db::Database& banco, const QString& chave)
{
    // The amount the document's CT-e declares (vTPrest), calculated as the
    // freight document window and the CT-e calculate it: the ad valorem
    // figure is a percentage of the goods, its value counted, never the rate.
    return sales::CalcularFrete(sales::EntradaDe(sales::LerConhecimento(banco, chave), sales::LerLinhaServico(banco, chave)))
        .base;
}

db::Expect ConhecimentoParaManifesto(db::Database& banco, const QString& chave)
{
    db::Expect e(banco, QStringLiteral("Vendas"));
    e.equals(QStringLiteral("Chave"), chave)
        .isNull(QStringLiteral("Cancelado"))
        .equals(QStringLiteral("ER"), QStringLiteral("T"))
        .equals(QStringLiteral("Impresso"), QStringLiteral("T"));
    return e;
}

namespace {

// The marks that close a manifest for writes, each with what the clerk reads.
struct MarcaFechamento {
    const char* coluna;
    const QString& mensagem;
};
const MarcaFechamento kMarcasFechamento[] = {{"Encerrado", MensagemMDFeEncerrado}, {"Cancelado", MensagemMDFeCancelado}};

// Whether a flag column reads "T".
bool marcado(const QVariant& v) { return v.toString().trimmed() == u"T"; }

}

QString RecusaManifestoFechado(const QString& encerrado, const QString& cancelado)
{
    const QString valores[] = {encerrado, cancelado};
    for (int i = 0; i < 2; ++i)
        if (marcado(valores[i])) return kMarcasFechamento[i].mensagem;
    return {};
}

QString RecusaManifestoEnviado(const QString& enviado)
{
    return marcado(enviado) ? MensagemMDFeEnviado : QString();
}

void ConferirManifestoAberto(db::Database& banco, qlonglong mdfe)
{
    db::Expect(banco, QStringLiteral("MDFeCabecalho")).equals(QStringLiteral("MDfe"), mdfe).lock();
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT Encerrado, Cancelado, Enviado FROM MDFeCabecalho WHERE MDfe = ?"), {mdfe});
    if (!st->next()) {
        db::sql::checkFetch(*st);
        throw db::Stale(QStringLiteral("MDFeCabecalho: %1 excluído").arg(mdfe));
    }
    QString recusa = RecusaManifestoFechado(st->value(0).toString(), st->value(1).toString());
    if (recusa.isEmpty()) recusa = RecusaManifestoEnviado(st->value(2).toString());
    if (!recusa.isEmpty()) throw db::Error(recusa);
}

namespace {

// The writer of the header rows the manifest window posts and deletes.
class DonoManifestos : public db::RowOwner {
public:
    qint64 insert(db::Database& banco, const QStringList& colunas, const QVariantList& valores, bool autoKey) const override
    {
        if (autoKey) return core::InserirComChave(banco, QStringLiteral("MDFeCabecalho"), colunas, valores, QStringLiteral("MDfe"));
        QStringList marcas;
        for (qsizetype i = 0; i < colunas.size(); ++i) marcas << QStringLiteral("?");
        db::sql::exec(banco, QStringLiteral("INSERT INTO MDFeCabecalho (%1) VALUES (%2)")
                                 .arg(colunas.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", "))),
                      valores);
        return 0;
    }
    void update(db::Database& banco, const QVariantList& chave, const QStringList& colunas,
                const QVariantList& valores) const override
    {
        const qlonglong mdfe = chave.value(0).toLongLong();
        db::inTransaction(banco, [&] {
            ConferirManifestoAberto(banco, mdfe);
            // Column names are the table's declared ones, as the dataset gives them.
            QStringList sets;
            for (const QString& c : colunas) sets << c + QStringLiteral(" = ?");
            db::sql::exec(banco, QStringLiteral("UPDATE MDFeCabecalho SET %1 WHERE MDfe = ?").arg(sets.join(QStringLiteral(", "))),
                          valores + QVariantList{mdfe});
        });
    }
    void remove(db::Database& banco, const QVariantList& chave) const override { ExcluirMDFe(banco, chave.value(0).toLongLong()); }
};

}

TabelaManifestos::TabelaManifestos(db::Database& banco)
    : db::Table(banco, QStringLiteral("MDFeCabecalho"), std::make_shared<DonoManifestos>())
{
}

std::shared_ptr<db::Parent> PaiDoManifesto(db::Database& banco)
{
    auto p = std::make_shared<db::Parent>(banco, QStringLiteral("MDFeCabecalho"));
    p->link(QStringLiteral("MDfe"), QStringLiteral("MDFe"));
    for (const MarcaFechamento& m : kMarcasFechamento) p->notTrue(QLatin1String(m.coluna));
    // Sent and awaiting the answer: the clerk is told why. Authorised when
    // it holds a protocol: an empty one (NULL or blanks) is none, as
    // ManifestoAberto reads it. Read once the manifest is held.
    p->dependsOn([&banco](const db::Parent::LineValues& linha) {
        db::sql::Statement st = db::sql::exec(
            banco, QStringLiteral("SELECT Protocolo, Enviado FROM MDFeCabecalho WHERE MDfe = ?"), {linha(QStringLiteral("MDFe"))});
        if (st->next()) {
            if (const QString enviado = RecusaManifestoEnviado(st->value(1).toString()); !enviado.isEmpty())
                throw db::Error(enviado);
            if (!st->value(0).toString().trimmed().isEmpty())
                throw db::Stale(QStringLiteral("MDFeCabecalho: %1 autorizado").arg(linha(QStringLiteral("MDFe")).toString()));
        }
        db::sql::checkFetch(*st);
    });
    return p;
}

bool ManifestoAberto(const QString& encerrado, const QString& cancelado, const QString& protocolo,
                     const QString& enviado)
{
    return RecusaManifestoFechado(encerrado, cancelado).isEmpty() && RecusaManifestoEnviado(enviado).isEmpty()
           && protocolo.trimmed().isEmpty();
}

namespace {
// Inside the caller's transaction: the header held against other writers;
// false when it is not there.
bool segurarManifesto(db::Database& banco, qlonglong mdfe)
{
    try {
        db::Expect(banco, QStringLiteral("MDFeCabecalho")).equals(QStringLiteral("MDfe"), mdfe).lock();
    } catch (const db::Stale&) {
        return false;
    }
    return true;
}
}

QString AdicionarVendaMDFe(db::Database& banco, qlonglong mdfe, const VendaMDFe& venda)
{
    QString recusa;
    db::inTransaction(banco, [&] {
        // Held from here: a send of another workstation waits for this row,
        // or this row for the send, which then finds the manifest changed.
        if (!segurarManifesto(banco, mdfe)) {
            recusa = QStringLiteral("Grave o MDFe antes de adicionar vendas.");
            return;
        }
        db::sql::Statement cab = db::sql::exec(
            banco, QStringLiteral("SELECT Encerrado, Cancelado, Protocolo, Enviado FROM MDFeCabecalho WHERE MDfe = ?"),
            {mdfe});
        if (!cab->next()) {
            db::sql::checkFetch(*cab);
            recusa = QStringLiteral("Grave o MDFe antes de adicionar vendas.");
            return;
        }
        recusa = RecusaManifestoFechado(cab->value(0).toString(), cab->value(1).toString());
        if (recusa.isEmpty()) recusa = RecusaManifestoEnviado(cab->value(3).toString());
        if (recusa.isEmpty() && !cab->value(2).toString().trimmed().isEmpty()) recusa = MensagemMDFeAutorizado;
        if (!recusa.isEmpty()) return;
        // The document as the picker listed it: not cancelled since, printed
        // for the books; held against its cancellation until this row is in.
        if (venda.chave.isEmpty()) throw db::Error(QStringLiteral("Escolha o conhecimento a adicionar ao MDFe."));
        ConhecimentoParaManifesto(banco, venda.chave).lock();
        const double totalVenda = ValorDoConhecimento(banco, venda.chave).toDouble();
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
                       venda.bruto, totalVenda,
                       venda.chaveCTe.trimmed().isEmpty() ? QVariant(QMetaType(QMetaType::QString))
                                                          : QVariant(venda.chaveCTe.trimmed())});
    });
    return recusa;
}

namespace {
// Why the manifest may not be deleted, from its stored header; empty when it may.
QString recusaExclusao(db::Database& banco, qlonglong mdfe)
{
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT Encerrado, Cancelado, Protocolo, Enviado FROM MDFeCabecalho WHERE MDfe = ?"), {mdfe});
    if (!st->next()) return {};
    const QString fechado = RecusaManifestoFechado(st->value(0).toString(), st->value(1).toString());
    if (!fechado.isEmpty()) return fechado;
    if (const QString enviado = RecusaManifestoEnviado(st->value(3).toString()); !enviado.isEmpty()) return enviado;
    return st->value(2).toString().trimmed().isEmpty() ? QString() : MensagemExcluirAutorizado;
}
}

QString PodeExcluirMDFe(db::Database& banco, qlonglong mdfe, bool* pode)
{
    const QString recusa = recusaExclusao(banco, mdfe);
    *pode = recusa.isEmpty();
    return *pode ? MensagemExcluirMDFe : recusa;
}

void ExcluirMDFe(db::Database& banco, qlonglong mdfe)
{
    db::inTransaction(banco, [&] {
        // Held against a send starting meanwhile (none: nothing to delete).
        segurarManifesto(banco, mdfe);
        if (const QString recusa = recusaExclusao(banco, mdfe); !recusa.isEmpty()) throw db::Error(recusa);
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
    e.notTrue(QStringLiteral("Enviado"));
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

namespace {

void semAutorizacao(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado, bool segurar)
{
    db::Expect e(banco, QStringLiteral("MDFeCabecalho"));
    e.equals(QStringLiteral("MDfe"), mdfe);
    const QString mostrado = protocoloMostrado.toString().trimmed();
    // A protocol is compared as the clerk reads it: none shown matches none
    // stored, NULL or blanks alike.
    if (!mostrado.isEmpty()) e.equals(QStringLiteral("Protocolo"), protocoloMostrado);
    if (segurar) e.lock();
    else e.check();
    if (!mostrado.isEmpty()) return;
    db::sql::Statement st =
        db::sql::exec(banco, QStringLiteral("SELECT Protocolo FROM MDFeCabecalho WHERE MDfe = ?"), {mdfe});
    if (st->next() && !st->value(0).toString().trimmed().isEmpty())
        throw db::Stale(QStringLiteral("MDFeCabecalho: %1 autorizado").arg(mdfe));
    db::sql::checkFetch(*st);
}

}

void ConferirSemAutorizacao(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado)
{
    semAutorizacao(banco, mdfe, protocoloMostrado, true);
}

void VerificarSemAutorizacao(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado)
{
    semAutorizacao(banco, mdfe, protocoloMostrado, false);
}

QString RecusaCancelamentoCTe(db::Database& banco, const QString& chave)
{
    QString documento, chaveGuardada;
    bool contingencia = false;
    {
        db::sql::Statement st = db::sql::exec(
            banco, QStringLiteral("SELECT Documento, ChaveCTe, ContigenciaNFe FROM Vendas WHERE Chave = ?"), {chave});
        if (st->next()) {
            documento = st->value(0).toString().trimmed();
            chaveGuardada = st->value(1).toString().trimmed();
            contingencia = st->value(2).toString().trimmed() == u"T";
        }
        db::sql::checkFetch(*st);
    }
    if (documento.isEmpty()) return {};
    // The open, authorised manifests listing a document of this number, and
    // those sent and awaiting the answer (which may authorise them with it);
    // one of them carries this CT-e when the key its row stores is this
    // CT-e's. A row without a key names the CT-e of that number in the
    // company's series (the manifest's writer builds its key so), never one
    // in contingency: a CT-e of the same number in the other series is another.
    struct Linha {
        QString manifesto, chave;
        bool enviado;
    };
    QList<Linha> linhas;
    {
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT c.Documento, d.ChaveCTe, c.Enviado FROM MDFeCabecalho c "
                           "INNER JOIN MDFeDetalhe d ON d.MDFe = c.MDfe "
                           "WHERE d.Documento = ? AND ((c.Protocolo IS NOT NULL AND c.Protocolo <> '') OR c.Enviado = 'T') "
                           "AND (c.Encerrado IS NULL OR c.Encerrado <> 'T') AND (c.Cancelado IS NULL OR c.Cancelado <> 'T') "
                           "ORDER BY c.MDfe"),
            {documento});
        while (st->next())
            linhas.append({st->value(0).toString().trimmed(), st->value(1).toString().trimmed(),
                           marcado(st->value(2))});
        db::sql::checkFetch(*st);
    }
    QString chaveDoCTe = chaveGuardada;
    for (const Linha& l : linhas) {
        bool carrega = false;
        if (l.chave.isEmpty()) {
            carrega = !contingencia;
        } else {
            // Built only when a row needs it: the key the CT-e was sent with.
            if (chaveDoCTe.isEmpty()) chaveDoCTe = ChaveCTe(LerDocumentoFiscal(banco, chave)).chave;
            carrega = l.chave == chaveDoCTe;
        }
        if (!carrega) continue;
        if (l.enviado)
            return QStringLiteral("O CT-e %1 está no MDFe %2, enviado e aguardando o resultado: consulte o resultado do "
                                  "MDFe (Registrar MDFe) antes de cancelar o CT-e.")
                .arg(documento, l.manifesto);
        return QStringLiteral("O CT-e %1 está no MDFe %2, autorizado e não encerrado: encerre ou cancele o MDFe antes "
                              "de cancelar o CT-e.")
            .arg(documento, l.manifesto);
    }
    return {};
}

QString RecusaCTeCanceladoNoManifesto(db::Database& banco, qlonglong mdfe)
{
    // Cancelled, and no live document holds that number.
    db::sql::Statement st = db::sql::exec(
        banco,
        QStringLiteral("SELECT d.Documento FROM MDFeDetalhe d WHERE d.MDFe = ? "
                       "AND EXISTS (SELECT 1 FROM Vendas v WHERE v.Documento = d.Documento AND v.Cancelado IS NOT NULL) "
                       "AND NOT EXISTS (SELECT 1 FROM Vendas v WHERE v.Documento = d.Documento AND v.Cancelado IS NULL) "
                       "ORDER BY d.Chave"),
        {mdfe});
    if (!st->next()) {
        db::sql::checkFetch(*st);
        return {};
    }
    return MensagemCTeCanceladoNoMDFe.arg(st->value(0).toString().trimmed());
}

std::optional<EnvioPendenteMDFe> EnvioPendente(const ManifestoMDFe& m)
{
    if (RecusaManifestoEnviado(m.cabecalho.Texto(QStringLiteral("Enviado"))).isEmpty()) return std::nullopt;
    return EnvioPendenteMDFe{m.cabecalho.Texto(QStringLiteral("ChaveMDFe")).trimmed(),
                             m.cabecalho.Texto(QStringLiteral("ReciboMDFe")).trimmed(),
                             m.cabecalho.Texto(QStringLiteral("ResultadoEnvio")),
                             m.cabecalho.Texto(QStringLiteral("DataHoraRecebido"))};
}

void MarcarMDFeEnviado(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado, const ManifestoMDFe& lido,
                       const QString& chave)
{
    db::inTransaction(banco, [&] {
        ConferirSemAutorizacao(banco, mdfe, protocoloMostrado);
        // Looked at again as the manifest is kept for the send: another
        // workstation may have closed, sent or changed it since the
        // document was written from it.
        ConferirManifestoAberto(banco, mdfe);
        if (const QString recusa = RecusaCTeCanceladoNoManifesto(banco, mdfe); !recusa.isEmpty()) throw db::Error(recusa);
        if (!(LerManifesto(banco, mdfe) == lido))
            throw db::Stale(QStringLiteral("MDFeCabecalho: %1 alterado desde a leitura do MDF-e").arg(mdfe));
        db::sql::exec(banco, QStringLiteral("UPDATE MDFeCabecalho SET ChaveMDFe = ?, Enviado = 'T' WHERE MDfe = ?"),
                      {chave, mdfe});
    });
}

namespace {
// The manifest as a document is written from it: the marks of a send
// (the key it went under, the mark, what the authority returned) left out.
ManifestoMDFe semMarcasDoEnvio(ManifestoMDFe m)
{
    for (const char* c : {"ChaveMDFe", "Enviado", "ReciboMDFe", "ResultadoEnvio", "DataHoraRecebido"})
        m.cabecalho.Definir(QLatin1String(c), QVariant());
    return m;
}
}

void GuardarReciboMDFe(db::Database& banco, qlonglong mdfe, const QString& recibo, const QString& resultado,
                       const QString& dataHora, const QString& chave, const ManifestoMDFe& enviado)
{
    db::inTransaction(banco, [&] {
        ConferirSemAutorizacao(banco, mdfe, QVariant());
        db::sql::Statement st = db::sql::exec(
            banco, QStringLiteral("SELECT Enviado, ReciboMDFe FROM MDFeCabecalho WHERE MDfe = ?"), {mdfe});
        if (!st->next()) {
            db::sql::checkFetch(*st);
            throw db::Stale(QStringLiteral("MDFeCabecalho: %1 excluído").arg(mdfe));
        }
        const bool marcadoAinda = marcado(st->value(0));
        const QString guardado = st->value(1).toString().trimmed();
        if (marcadoAinda) {
            // Another send of the same document already left its receipt:
            // it answers for this one too, and the refusal of one send never
            // clears a receipt it did not get (LiberarEnvioMDFe).
            if (!guardado.isEmpty() && guardado != recibo) return;
        } else {
            // Another workstation's send of the same document was refused
            // meanwhile and opened the manifest; this one was received, so
            // the manifest is held again, provided nothing of it changed
            // since the document was written (nor was it closed or cancelled).
            ConferirManifestoAberto(banco, mdfe);
            if (!(semMarcasDoEnvio(LerManifesto(banco, mdfe)) == semMarcasDoEnvio(enviado)))
                throw db::Stale(QStringLiteral("MDFeCabecalho: %1 alterado desde o envio").arg(mdfe));
        }
        db::sql::exec(banco,
                      QStringLiteral("UPDATE MDFeCabecalho SET Enviado = 'T', ChaveMDFe = ?, ReciboMDFe = ?, "
                                     "ResultadoEnvio = ?, DataHoraRecebido = ? WHERE MDfe = ?"),
                      {chave, recibo, resultado, dataHora, mdfe});
    });
}

void LiberarEnvioMDFe(db::Database& banco, qlonglong mdfe, const QString& recibo)
{
    db::inTransaction(banco, [&] {
        // Another workstation's answer stored meanwhile stays as it is, and
        // so does the receipt of another send of the document: that send was
        // received and its answer is still to come.
        db::sql::exec(banco,
                      QStringLiteral("UPDATE MDFeCabecalho SET Enviado = NULL, ReciboMDFe = NULL, ResultadoEnvio = NULL, "
                                     "DataHoraRecebido = NULL WHERE MDfe = ? AND Enviado = 'T' "
                                     "AND (Protocolo IS NULL OR TRIM(Protocolo) = '') "
                                     "AND (ReciboMDFe IS NULL OR TRIM(ReciboMDFe) = '' OR ReciboMDFe = ?)"),
                      {mdfe, recibo});
    });
}

void GravarAutorizacaoMDFe(db::Database& banco, qlonglong mdfe, const QVariant& protocoloMostrado,
                           const QString& dataHora, const QString& protocolo)
{
    db::inTransaction(banco, [&] {
        ConferirSemAutorizacao(banco, mdfe, protocoloMostrado);
        db::sql::exec(banco,
                      QStringLiteral("UPDATE MDFeCabecalho SET DataHoraEmissao = ?, Protocolo = ?, Enviado = NULL, "
                                     "ReciboMDFe = NULL, ResultadoEnvio = NULL, DataHoraRecebido = NULL WHERE MDfe = ?"),
                      {dataHora, protocolo, mdfe});
    });
}

}
