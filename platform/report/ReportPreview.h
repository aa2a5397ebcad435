#pragma once
// The modal preview of a prepared report: page navigation, zoom, print,
// save as PDF and the ";"-delimited text export.
#include <QDialog>

class QLabel;
class QScrollArea;
class QComboBox;

namespace report {

class Report;

class TPreview : public QDialog {
    Q_OBJECT
public:
    explicit TPreview(Report& r, QWidget* parent = nullptr);
    int pagina() const { return m_pagina; }
    void irPara(int pagina);   // 0-based
    void imprimir();
    void salvarPdf();
    void exportarTexto();

private:
    void mostrar();
    Report& m_report;
    int m_pagina = 0;
    QLabel* m_imagem;
    QLabel* m_indicador;
    QScrollArea* m_area;
    QComboBox* m_zoom;
};

}
