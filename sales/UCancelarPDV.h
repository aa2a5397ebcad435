#pragma once
// "Alterar / Cancelar PDV": a stored counter sale reopened by its key. The
// clerk changes its lines, receivables and takings, reprints its receipt or
// cancels it; the window closes only while what was received pays for the
// lines. The rules are sales::AlteracaoVendaBalcao's.
#include "platform/db/Query.h"
#include "platform/format/NumeroDigitado.h"
#include "sales/AlteracaoVendaBalcao.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace ui {
class DBGrid;
class DBNavigator;
class FonteDados;
}

class TFCancelarPDV : public QDialog {
    Q_OBJECT
public:
    explicit TFCancelarPDV(db::Database& banco, QWidget* pai = nullptr);
    ~TFCancelarPDV() override;

    sales::AlteracaoVendaBalcao Venda;

    QPushButton* BitBtn1 = nullptr;   // "Excluir venda"
    QLineEdit *EChave = nullptr, *DBEDinheiro = nullptr, *DBEdit2 = nullptr, *DBEdit11 = nullptr;
    QLineEdit *DBEdit9 = nullptr, *DBEdit5 = nullptr, *MTotal = nullptr, *DBEdit10 = nullptr;
    QToolButton* SpeedButton1 = nullptr;   // "Imprimir comprovante"
    // The line being changed
    QComboBox *DBCBCliente = nullptr, *DBCBVendedor = nullptr;
    QLineEdit *DBEdit1 = nullptr, *DBEdit12 = nullptr, *DBCBDescricao = nullptr, *DBEdit3 = nullptr, *DBEdit4 = nullptr;
    QToolButton *BtIncluirLinha = nullptr, *BtGravarLinha = nullptr;
    ui::DBGrid* GradeLinhas = nullptr;
    ui::DBNavigator* NavLinhas = nullptr;   // moving through the lines and deleting one
    // The receivable being changed
    QLineEdit* DBEdit6 = nullptr;
    QComboBox* DBCBRecebimento = nullptr;
    QLineEdit *DBEdit7 = nullptr, *DBEdit8 = nullptr;
    QToolButton *BtIncluirRecebivel = nullptr, *BtGravarRecebivel = nullptr;
    ui::DBGrid* GradeRecebiveis = nullptr;

    // The reprint's printer; tests replace it.
    static std::function<bool(db::Database&, const sales::DadosCupom&)> Reimprimir;

    // ---- handlers
    void EChaveExit();
    void GravarCaixa();
    void LinhaEscolhida();
    void IncluirLinha();
    void GravarLinha();
    void ExcluirLinha();
    void RecebivelEscolhido();
    void IncluirRecebivel();
    void GravarRecebivel();
    void BitBtn1Click();
    void SpeedButton1Click();

protected:
    void done(int r) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar();
    void abrirVistas();
    // After another workstation changed the sale: the sale and the views read again.
    void releVenda();
    void mostrarTotais();
    // The number in a box for a field of `dominio` (empty: 0), or the
    // error dialog naming the text and the box and nullopt.
    std::optional<Exact> lerNumero(QLineEdit* e, const formato::CampoNumero& dominio);
    // An amount (cents, no sign, as the counter's payments and prices).
    std::optional<Currency> lerValor(QLineEdit* e);

    db::Database& m_banco;
    db::Query m_linhas, m_recebiveis;
    ui::FonteDados *m_fonteLinhas = nullptr, *m_fonteRecebiveis = nullptr;
    qint64 m_linhaAtual = 0;        // 0: a new line
    QString m_produtoDaLinha;
    qint64 m_recebivelAtual = 0;    // 0: a new receivable
};
