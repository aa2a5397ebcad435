#pragma once
// "Faturamento": the takings of a period with their lists, the page report,
// the 40-column slip, the supplies report and the posting of the final
// date's counter takings into the cash book. The rules live in
// sales/FechamentoFaturamento.
#include "platform/db/MemoryDataset.h"
#include "sales/FechamentoFaturamento.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QToolButton;

namespace ui {
class DBGrid;
class FonteDados;
}

class TFFaturamento : public QWidget {
    Q_OBJECT
public:
    explicit TFFaturamento(db::Database& banco, QWidget* pai = nullptr);
    ~TFFaturamento() override;

    QDateEdit *DTPInicial = nullptr, *DTPFinal = nullptr;
    QComboBox *CBUsuario = nullptr, *CBTipo = nullptr;
    QToolButton *SBExecutarProcesso = nullptr, *SpeedButton2 = nullptr, *SpeedButton3 = nullptr, *SpeedButton4 = nullptr,
                *SpeedButton5 = nullptr;
    QLineEdit *EDinheiro = nullptr, *ECheques = nullptr, *ECAR = nullptr, *ESuprimentos = nullptr, *EDescontos = nullptr,
              *EPendencias = nullptr, *EContratos = nullptr, *ENaoFaturado = nullptr, *ERecebido = nullptr,
              *EFaturamento = nullptr;
    db::MemoryDataset QSigla, QFaturador, QVendedor, QCliente;

    // The last run (nothing before the first).
    std::optional<sales::ResultadoFaturamento> Ultimo;

    // Reports go to the preview; tests replace it.
    static std::function<void(report::Report&, QWidget*)> MostrarRelatorio;
    // The printer port of the slip (default: the ini's `ImpressoraDOS`).
    static std::function<QString()> PortaSlip;

    void SBExecutarProcessoClick();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void CBTipoChange();
    sales::ParametrosFaturamento Parametros() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar();
    void preencher();

    db::Database& m_banco;
    QList<ui::FonteDados*> m_fontes;
};

namespace sales {
// Registers "TFFaturamento".
void RegistrarFaturamento();
}
