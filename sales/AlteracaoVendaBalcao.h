#pragma once
// A stored counter sale reopened by its key ("Alterar / Cancelar PDV"): its
// lines, its receivables with the takings row of each payment method, its
// cash row and the current-account rows of a pending sale, each change in
// one transaction; the cancellation of the whole sale; the check that what
// was received still pays for the lines.
#include "platform/base/Currency.h"
#include "platform/base/Exact.h"
#include "platform/db/Database.h"
#include "sales/Comprovantes.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>
#include <optional>

namespace sales {

namespace msgalteracaopdv {
inline const QString RecebimentoDiverge = QStringLiteral("Impossível fechar, recebimento diverge da venda");
inline const QString Sucesso = QStringLiteral("Processo realizado com sucesso");
inline const QString SemPermissaoPreco = QStringLiteral("Sem permissão para alterar preço");
}

class AlteracaoVendaBalcao {
public:
    explicit AlteracaoVendaBalcao(db::Database& banco);

    QDate Hoje = QDate::currentDate();
    QString Responsavel;              // login name
    bool PodeAlterarPreco = false;    // right `CAR`, read when the window opens
    bool PodeAlterarAnteriores = false;   // right `EstoqueMinimo`

    // The sale context saved from the first line.
    struct Contexto {
        QDate data;
        QString vendedor;
        double comissao = 0;
        QString cliente;
        double hora = 0;
        double percentualCliente = 0;
    };

    // The cash row of the sale (`Faturamento` without `Faturador`).
    struct LinhaCaixa {
        qint64 id = 0;
        QDate data;
        Currency dinheiro, cheque, ccorrente;
    };

    // Opens the sale: false when the key has no line, no receivable and no
    // takings. Throws db::Error. Every change below acts on the sale as it
    // was read here (or after this window's own last change): when another
    // workstation changed or cancelled its lines, receivables or cash row
    // meanwhile, the change throws db::Stale and writes nothing; Abrir with
    // the same key then reads the sale again.
    bool Abrir(const QString& chave);
    void Fechar();
    const QString& Chave() const { return m_chave; }
    const Contexto& contexto() const { return m_contexto; }
    const LinhaCaixa& caixa() const { return m_caixa; }

    // "Estoque": the lines' value; "C. a receber" and "Diferença Cartão".
    Currency ValorVenda();
    Currency AReceber();
    Currency DiferencaCartao();
    // `MTotal`: money + cheques + "C. a receber".
    Currency Total();

    // An earlier day's sale is changed only with `EstoqueMinimo`.
    bool PodeEditar() const;

    struct Resultado {
        bool gravado = false;
        QStringList mensagens;
        qint64 id = 0;
    };

    struct Linha {
        qint64 id = 0;             // 0: a new line
        QString produto;
        double quantidade = 0;
        Currency preco;
        QString cliente;
        QString vendedor;
        double comissao = 0;
        bool produtoAlterado = false;   // the price and cost come from the product
    };
    // Stores a line (new or changed): preset, price floor, exit sign, and the
    // client of the whole sale when it changed.
    Resultado GravarLinha(Linha l);

    // Deletes a line of the sale (the line grid's navigator); the closing
    // check then weighs what was received against the lines left.
    Resultado ExcluirLinha(qint64 id);

    struct Recebivel {
        qint64 id = 0;             // 0: a new receivable
        QDate vencimento;
        QString tipo;              // payment method
        QString documento;
        Currency valor2;
    };
    // Stores a receivable and the takings row of its payment method.
    Resultado GravarRecebivel(const Recebivel& r);

    // Stores the cash row; a change of the pending amount moves the pending
    // sale's two cash-book rows with it.
    Resultado GravarCaixa(Currency dinheiro, Currency cheque, Currency ccorrente);

    // "Excluir venda": lines and receivables cancelled with the user's name,
    // the takings rows and the pending sale's cash-book rows cancelled, in one
    // transaction.
    Resultado ExcluirVenda();
    // Test hook: runs inside the cancellation's transaction after its writes.
    std::function<void()> AntesDeConfirmarExclusao;

    // Closing the window: the receivables take the sale's client; a message
    // when what was received does not pay for the lines.
    QString PodeFechar();

    // The reprint's data (lines, cash row, "C. a receber").
    DadosCupom DadosReimpressao();

private:
    void exigirEdicao(Resultado& r) const;
    void atualizarFaturamentoDoTipo(const QString& tipo, const QDate& emissao);
    // The sale as this window last read it, and its check inside a change's
    // transaction.
    struct LinhaLida {
        Currency preco;
        double quantidade = 0;
        bool operator==(const LinhaLida&) const = default;
    };
    QHash<qint64, LinhaLida> lerLinhas();
    // What the window shows of a receivable and saves again as it stands:
    // another workstation's change of any of it is found, not written over.
    struct RecebivelLido {
        Currency valor2;
        QDate vencimento;
        QString tipo, documento;
        bool operator==(const RecebivelLido&) const = default;
    };
    QHash<qint64, RecebivelLido> lerRecebiveis();
    void retratar();
    void conferir();
    Exact valorVendaExato();

    QHash<qint64, LinhaLida> m_linhasLidas;
    QHash<qint64, RecebivelLido> m_recebiveisLidos;

    db::Database& m_banco;
    QString m_chave;
    Contexto m_contexto;
    LinhaCaixa m_caixa;
};

}
