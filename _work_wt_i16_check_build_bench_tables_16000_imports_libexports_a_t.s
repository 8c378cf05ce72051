	.section	.idata$4
	.long	0
	.section	.idata$5
	.long	0
	.section	.idata$7
	.global	___work_wt_i16_check_build_bench_tables_16000_imports_libexports_a_iname
___work_wt_i16_check_build_bench_tables_16000_imports_libexports_a_iname:	.asciz	"exports.vxq"
