#pragma once
// "Empréstimo - entrada" / "Empréstimo - saída": one window class with a
// direction (TFEmprestimoEntrada, TFEmprestimoSaida). It opens on a new loan
// and writes only loan rows of its direction through stock/Emprestimos.
#include "stock/Emprestimos.h"

#include <QDialog>
#include <functional>

namespace report { class Report; }

class QDateEdit;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;

class TFEmprestimo : public QDialog {
    Q_OBJECT
public:
    TFEmprestimo(db::Database& banco, emprestimo::Direcao direcao, QWidget* pai = nullptr);

    QDateEdit* DData = nullptr;
    QLineEdit* EProduto = nullptr;
    QLabel* LDescricao = nullptr;
    QDoubleSpinBox* EUnidade = nullptr;
    QDoubleSpinBox* EQuantidade = nullptr;
    QLabel* LCusto = nullptr;
    QLineEdit* EDocumento = nullptr;
    QLineEdit* ELote = nullptr;
    QLineEdit* ECliente = nullptr;
    QLabel* LNomeCliente = nullptr;
    QLineEdit* EObservacoes = nullptr;
    QLabel* LEstoque = nullptr;
    QLabel* LLocalizacao = nullptr;

    // Leaving the codes: the look-ups ("Produto não cadastrado", "Cliente
    // não cadastrado"); false when the code is not registered.
    bool SairProduto();
    bool SairCliente();
    // Post: the rules, then "Imprimir comprovante?". False when refused.
    bool Gravar();
    void Novo();
    // The previous / next loan of the window's direction (from a new row,
    // back is the last one); false when there is none.
    bool Navegar(bool adiante);
    // Shows loan `chave2` of the direction for editing; false when it is not one.
    bool Carregar(qlonglong chave2);
    // "Deseja excluir?" and the loan shown removed; a new row is just cleared.
    void Excluir();
    qlonglong ChaveAtual() const { return m_chave2; }
    void Imprimir(const QString& cliente);
    // Where the receipt goes; unset: the preview under profile 67, else the
    // printer (tests hand the layout over instead).
    std::function<void(report::Report&)> AoImprimir;

private:
    db::Database& m_banco;
    emprestimo::Direcao m_direcao;
    void recarregar();
    qlonglong m_chave2 = 0;   // the loan shown; 0: a new one
    std::optional<emprestimo::EmprestimoLido> m_lido;   // that loan as it was read
};

namespace emprestimo {
// Registers "TFEmprestimoEntrada" and "TFEmprestimoSaida".
void RegistrarJanelas();
}
