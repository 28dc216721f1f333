<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>Greeting</name>
    <message>
        <source>再见</source>
        <translation>Hello</translation>
    </message>
</context>
</TS>
