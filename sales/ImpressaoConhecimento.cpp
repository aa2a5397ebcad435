/*
 * Takes a freight document from its last checks to paper or to electronic issue. PrepararImpressao
 * rebuilds the instalments and gives the number in one transaction, and ParcelasSeraoRefeitas
 * tells beforehand whether that rebuild would change anything. ConferirAntesDeNumerar stops a
 * document with missing fields, and ImprimirConhecimento then picks the route from the settings
 * and the stored state. The issuing itself is done by the object that EmissaoCTe returns, which
 * may be null.
 */
#include "sales/ImpressaoConhecimento.h"

#include "core/Comandos.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"
#include "sales/EmissaoCTe.h"

#include <optional>

namespace sales {

namespace {

// These three columns choose the electronic route: an Impresso of T leads to a reprint, a Selo of
// Pendente stops, and a blank Documento asks for a number first.
struct EstadoImpressao {
    QString documento, impresso, selo;
};

EstadoImpressao estadoParaImprimir(db::Database& banco, const QString& chave)
{
    db::sql::Statement st = db::sql::exec(
        banco, QStringLiteral("SELECT Documento, Impresso, Selo FROM Vendas WHERE Chave = ?"), {chave});
    if (!st->next()) throw db::Error(QStringLiteral("Conhecimento %1 não encontrado.").arg(chave));
    return {st->value(0).toString().trimmed(), st->value(1).toString(), st->value(2).toString().trimmed()};
}

QString simplesDaEmpresa(db::Database& banco)
{
    // Only the first company in Empresa order counts; no row at all reads the same as a blank
    // value.
    db::sql::Statement st = db::sql::exec(banco, QStringLiteral("SELECT Simples FROM Cad_Empresa ORDER BY Empresa"));
    return st->next() ? st->value(0).toString().trimmed() : QString();
}

}

ResultadoNumeracao PrepararImpressao(db::Database& banco, const ConhecimentoMostrado& mostrado)
{
    const QString& chave = mostrado.chave;
    ResultadoNumeracao r;
    db::inTransaction(banco, [&] {
        // Cleared inside the transaction body, so running the body again would not repeat earlier
        // warnings.
        r = {};
        // Comes ahead of the writes, so an error thrown here leaves nothing to undo.
        ConferirMostrado(banco, mostrado);
        const Conhecimento doc = LerConhecimento(banco, chave);
        // A document already marked T keeps its instalments, so a second call does not rebuild
        // them.
        if (doc.er != u"T") {
            db::sql::exec(banco, QStringLiteral("UPDATE Vendas SET ER = 'T' WHERE Chave = ?"), {chave});
            const ResultadoCAR car = RefazerParcelasDoConhecimento(banco, chave);
            if (!car.aviso.isEmpty()) r.lancamento.avisos << car.aviso;
        }
        r.documento = doc.documento;
        // A Documento equal to the key means no number has been given yet: key 123 with Documento
        // 123 is numbered here, while Documento 4567 is kept.
        if (doc.documento == doc.chave) {
            const ResultadoNumeracao n = NumerarConhecimento(banco, chave);
            r.documento = n.documento;
            r.lancamento.parcelas = n.lancamento.parcelas;
            r.lancamento.base = n.lancamento.base;
            // Appended, not assigned, so a warning from the rebuild above is kept.
            r.lancamento.avisos << n.lancamento.avisos;
        }
    });
    return r;
}

// Finds the answer by trial: it reads the instalments, runs the real rebuild in a transaction,
// reads them again and rolls back. Comparing real results avoids a second copy of the rebuild
// rules that could drift from the first.
bool ParcelasSeraoRefeitas(db::Database& banco, const QString& chave)
{
    const auto parcelas = [&] {
        QStringList r;
        db::sql::Statement st = db::sql::exec(
            banco,
            QStringLiteral("SELECT Documento, Tipo, Dias, PP, Vencimento, Cheque, Valor FROM CAReceber "
                           "WHERE Chave = ? AND Criador = 'V' ORDER BY Documento, Vencimento"),
            {chave});
        while (st->next()) {
            QStringList l;
            for (int i = 0; i < 6; ++i) l << st->value(i).toString().trimmed();
            // Valor is the seventh column, left out of the loop so that it can be compared as a
            // raw integer and not as the backend's own text.
            const QVariant valor = db::sql::fromDb(banco.backend(), db::FieldType::Money, st->value(6));
            l << QString::number(valor.toLongLong());
            r << l.join(u'|');
        }
        return r;
    };
    const Conhecimento doc = LerConhecimento(banco, chave);
    // The same ER test as in PrepararImpressao: with T there is no rebuild to foresee.
    if (!doc.ativo() || doc.er == u"T") return false;
    const QStringList antes = parcelas();
    if (antes.isEmpty()) return false;
    db::Transaction ensaio(banco);
    RefazerParcelasDoConhecimento(banco, chave);
    // Must be read before the rollback, which brings the old rows back and would make both lists
    // equal.
    const QStringList depois = parcelas();
    ensaio.rollback();
    return depois != antes;
}

// True means numbering may go on, which includes paper documents. The missing fields are shown
// here, so the caller need not report them again.
bool ConferirAntesDeNumerar(db::Database& banco, const QString& chave, const ConfiguracaoImpressao& c)
{
    if (c.cte != u"Sim") return true;
    IEmissaoCTe* emissao = EmissaoCTe();
    if (!emissao) return true;   // the hand-over says it is not available
    const QString faltam = emissao->CamposFaltando(PedidoCTe{&banco, chave, c.tipoCTe, c.logoDANFE, c.totalTexto});
    if (faltam.isEmpty()) return true;
    ui::ErroPadrao(faltam);
    return false;
}

DesfechoImpressao ImprimirConhecimento(db::Database& banco, const QString& chave, const ConfiguracaoImpressao& c)
{
    IEmissaoCTe* emissao = EmissaoCTe();
    const PedidoCTe pedido{&banco, chave, c.tipoCTe, c.logoDANFE, c.totalTexto};
    if (c.cte != u"Sim") {
        // The paper form is checked before the issuer, so a missing form is reported even when no
        // issuer is present.
        const int perfil = PerfilDoConhecimentoPapel();
        if (perfil == 0) {
            ui::ShowMessage(MensagemSemModeloPapel);
            return DesfechoImpressao::SemModelo;
        }
        if (!emissao) {
            ui::ShowMessage(comandos::MensagemIndisponivel);
            return DesfechoImpressao::Nada;
        }
        return emissao->ImprimirPapel(pedido, perfil, c.porta) ? DesfechoImpressao::ImpressoPapel
                                                               : DesfechoImpressao::FalhaPapel;
    }

    if (simplesDaEmpresa(banco).isEmpty()) {
        ui::ShowMessage(MensagemSemRegimeTributacao);
        return DesfechoImpressao::Nada;
    }
    // This message only informs; the issue goes on after it.
    if (c.tipoCTe == u"2") ui::ShowMessage(MensagemHomologacaoCTe);
    if (!emissao) {
        ui::ShowMessage(comandos::MensagemIndisponivel);
        return DesfechoImpressao::Nada;
    }
    const EstadoImpressao e = estadoParaImprimir(banco, chave);
    // Tested before Selo, so a document already printed is reprinted even if its Selo is Pendente.
    if (e.impresso == u"T") {
        emissao->Reimprimir(pedido);   // says it is a reprint first
        return DesfechoImpressao::Reimpresso;
    }
    if (e.selo == u"Pendente") {
        ui::ShowMessage(MensagemCTePendente);
        return DesfechoImpressao::Nada;
    }
    // The hourglass while the issue runs; the arrow comes back however it ends.
    std::optional<ui::CursorEspera> espera(std::in_place);
    if (e.documento.isEmpty()) {
        // The hourglass is taken off while EnumerarNF puts its question to the user, and set again
        // only if the issue goes ahead.
        espera.reset();
        const std::optional<ResultadoNumeracao> n = EnumerarNF(banco, chave);
        if (!n || n->documento.isEmpty()) return DesfechoImpressao::Nada;   // "NF própria ?" answered No
        espera.emplace();
    }
    emissao->Emitir(pedido);
    return DesfechoImpressao::Emitido;
}

}
