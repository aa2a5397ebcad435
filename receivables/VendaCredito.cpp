/*
 * Books a sale of titles as cash rows inside one transaction. VenderCredito locks the titles,
 * reads them, checks the face value and the net amount, then writes a cash row, the title's new
 * fields and a log entry per title, and last the three rows of the whole sale. The checks come
 * before the first write, so a refused amount can simply return; later failures rely on the
 * exception undoing the transaction.
 */
#include "receivables/VendaCredito.h"

#include "core/LancamentoCaixa.h"
#include "core/Numeracao.h"
#include "core/Perfil.h"
#include "core/USenha.h"
#include "platform/db/Expect.h"
#include "platform/db/Transaction.h"
#include "receivables/BaixaTitulos.h"
#include "receivables/CodigosTitulo.h"
#include "receivables/TitulosReceber.h"

namespace receivables {

namespace {

// What is read here is what the sale can use: `Vencimento` becomes the commission date, and
// `Criador` decides the origin of the closing rows. A field used below must be listed.
const QStringList kColunasVendaCredito = {
    QStringLiteral("Chave"), QStringLiteral("Cliente"), QStringLiteral("Documento"), QStringLiteral("Emissao"),
    QStringLiteral("Vencimento"), QStringLiteral("Valor"), QStringLiteral("PP"), QStringLiteral("Criador")};

// The installation whose cost of a sale of credit is a payable's expense.
constexpr int kPerfilCustoVendaCAP = 67;

}

ResultadoVendaCredito VenderCredito(db::Database& banco, const QList<qint64>& titulos, const ParametrosVendaCredito& p,
                                    const OpcoesVendaCredito& opcoes)
{
    // Besides answering early, this guarantees that the lists below have a first title to take the
    // competence and origin from.
    if (titulos.isEmpty()) return ResultadoVendaCredito::SemTitulos;
    ResultadoVendaCredito r = ResultadoVendaCredito::Vendido;
    db::inTransaction(banco, [&] {
        // The titles as the list showed them: open, for as long as the sale runs.
        TitulosAbertos(banco, titulos).lock();
        const QList<Titulo> lidos = LerTitulos(banco, titulos, kColunasVendaCredito);
        Currency face;
        for (const Titulo& t : lidos) face += t.dinheiro(QStringLiteral("Valor"));
        // Compared after the lock, so the sum cannot change before the rows are written. If the
        // clerk saw 1000,00 and the titles now add up to 990,00, the sale stops even though the
        // net amount might still fit.
        if (opcoes.faceVista && face != *opcoes.faceVista) throw db::Stale(QStringLiteral("valor de face da venda"));
        // A net amount equal to the face value passes; the cost is then zero and its row is still
        // booked. The return leaves only the lambda, and `r` carries the answer out.
        if (p.liquido > face) {
            r = ResultadoVendaCredito::ValorIncorreto;
            return;
        }
        const QString usuario = UsuarioLogado().left(50);
        int feitos = 0;
        for (const Titulo& t : lidos) {
            core::LancamentoCaixa l = LancamentoCaixaDoTitulo(t);
            l.chave3 = t.chave2();
            l.data = p.data;
            l.competencia = t.data(QStringLiteral("Emissao"));
            l.valor = t.dinheiro(QStringLiteral("Valor"));
            l.operacao = p.operacaoCompra;
            // An empty account stands for "Manter inalterado" in the dialog and is booked on the
            // automatic one.
            l.despesaEscolhida = p.contaCredito.isEmpty() ? core::DespesaAutomatica : p.contaCredito;
            core::LancarCaixa(banco, l);

            // The commission is counted on the day the buyer collects the title.
            AtualizarTitulo(banco, t.chave2(),
                            CamposTitulo()
                                .definir(QStringLiteral("AuditoriaBaixa"), usuario)
                                .definir(QStringLiteral("DataComissao"), t.valor(QStringLiteral("Vencimento")))
                                .definir(QStringLiteral("DataVendaCredito"), p.data)
                                .definir(QStringLiteral("Portador"), p.operacaoCompra));
            core::RegistrarLogSeguranca(banco, QStringLiteral("CAR"), t.texto(QStringLiteral("Documento")),
                                        QStringLiteral("Vendendo"), QStringLiteral(""));
            if (opcoes.aposTitulo) opcoes.aposTitulo(++feitos);
        }

        // The rows of the whole sale: the buyer's operation sums to zero
        // (+ face value, - net amount, - cost).
        const Titulo& primeiro = lidos.first();
        const QString origem = primeiro.texto(QStringLiteral("Criador")) == criador::VendaBalcao ? QStringLiteral("PDV")
                                                                                                 : QStringLiteral("CAR");
        // Common part of the three closing rows; each copy sets its own amount and operation, and
        // the cost row also its text and account.
        core::LancamentoCaixa venda;
        venda.data = p.data;
        venda.competencia = primeiro.data(QStringLiteral("Emissao"));
        venda.er = p.er ? QStringLiteral("T") : QStringLiteral("F");
        venda.origem = origem;
        venda.historico = HistoricoTransferenciaVenda;
        venda.despesaEscolhida = core::DespesaAutomatica;

        // The transfer out and the cost are debits even when they come to 0,00.
        core::LancamentoCaixa saida = venda;
        saida.valor = -p.liquido;
        saida.operacao = p.operacaoCompra;
        saida.zeroComoSaida = true;
        core::LancarCaixa(banco, saida);

        core::LancamentoCaixa entrada = venda;
        entrada.valor = p.liquido;
        entrada.operacao = p.operacaoCredito;
        core::LancarCaixa(banco, entrada);

        core::LancamentoCaixa custo = venda;
        custo.historico = HistoricoJurosVenda;
        // With titles of 1000,00 sold for 950,00 the buyer's operation gets +1000,00 from the
        // title rows, -950,00 from `saida` and -50,00 here, which is zero; the other operation
        // keeps +950,00.
        custo.valor = -(face - p.liquido);
        custo.operacao = p.operacaoCompra;
        custo.despesaEscolhida = p.despesa;
        custo.zeroComoSaida = true;
        // Changes the origin of the cost row only; the two transfer rows keep "PDV" or "CAR".
        if (perfil::Ativo(kPerfilCustoVendaCAP)) custo.origem = QStringLiteral("CAP");
        core::LancarCaixa(banco, custo);
    });
    return r;
}

}
