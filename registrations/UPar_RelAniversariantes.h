#pragma once
// Parameter window of the clients' birthday list and the direct-mail
// labels, opened modally by the registrations window's button
// "Aniversariantes / Mala direta" (AbrirAniversariantes).
#include "registrations/UPar_RelAniversariantesRegras.h"
#include "registrations/URelatoriosEtiquetas.h"

class QComboBox;
class QDateEdit;
class QPushButton;

class TFPar_RelAniversariantes : public ui::JanelaParametros {
    Q_OBJECT
public:
    explicit TFPar_RelAniversariantes(db::Database& banco, QWidget* parent = nullptr);

    QDateEdit* DTInicial;
    QDateEdit* DTFinal;
    QComboBox* CBTipo;     // "Aniversariantes", "Mala direta", "MD - Vendas"
    QComboBox* CBPessoa;   // "PF", "PJ", "Todos"
    QComboBox* CBUF;       // "Todas" and the states of the clients
    QComboBox* CBGrupo;    // "Todos" and the client groups (shown, not used)
    QPushButton* BExecutar;

    aniversariantes::Parametros Parametros() const;
    // "Executar": runs with the installation's settings, then closes.
    void BExecutarClick();
    // What a run uses besides the window's choices (tests replace it).
    aniversariantes::Destino DestinoPadrao();

    std::function<aniversariantes::Destino()> destino;

private:
    void carregarListas();
    db::Database& m_banco;
};

namespace registrations {
// Opens the window modally over `parent` and frees it afterwards.
void AbrirAniversariantes(QWidget* parent = nullptr);
}
