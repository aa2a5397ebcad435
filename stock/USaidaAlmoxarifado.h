#pragma once
// "Saída em almoxarifado": consumables taken out of the warehouse to a
// sector. The head (`SaidaAlmoxarifado`) above its lines
// (`EstoqueAlmoxarifado` rows of type "Saída", negative quantities valued
// at the items' cost) and a list of the exits below. The rules are in
// stock/AlmoxarifadoDocumentos.h.
#include "stock/JanelaDocumentoAlmoxarifado.h"

#include <QPointer>

namespace ui {
class DBLookupComboBox;
}
class TFSetores;

class TFSaidaAlmoxarifado : public JanelaDocumentoAlmoxarifado {
    Q_OBJECT
public:
    explicit TFSaidaAlmoxarifado(db::Database& banco, QWidget* pai = nullptr);
    ~TFSaidaAlmoxarifado() override;

    db::Table TSaida, TItens, TProdutosLista, TSetoresLista;

    ui::DBGrid* DBGSaidas = nullptr;
    ui::DBLookupComboBox* DBLCBSetor = nullptr;

    // The exit total shown in LTotal (or "Cancelado em ").
    Currency TotalizarSaida();
    // Cancels the current exit ("Cancelar venda").
    void Cancelamento();
    bool Gravar() override;
    void BComprovanteClick();
    void BSetoresClick();

protected:
    QString novoDocumento() override;
    bool excluirNovoVazio(const QString& chave) override;
    void totalizar() override { TotalizarSaida(); }

private:
    void montar();
    QPointer<TFSetores> m_setores;
};

namespace almoxarifado {
inline const QString JanelaSaida = QStringLiteral("TFSaidaAlmoxarifado");
}
